#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/program.h"

namespace {

// A standard stream that was closed would hand its number to the next file
// opened, and the input document would then be read as the keyboard.
void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  return tova::app::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
