// A reader child for the tests of how tova-scan takes a reader that fails
// as libwpd has failed on damaged files: TOVA_FAKE_READER=crash ends it on
// the first document it is sent, hang makes it never answer.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--reader-child") != 0) return 2;
  const char* how = std::getenv("TOVA_FAKE_READER");
  unsigned char request[9];
  if (recv(0, request, sizeof request, MSG_WAITALL) != sizeof request) return 0;
  if (how != nullptr && std::strcmp(how, "hang") == 0) {
    while (true) pause();
  }
  raise(SIGSEGV);
  return 1;
}
