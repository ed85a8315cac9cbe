#include "scan/reader/reader_service.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "scan/reader/reader_child.h"
#include "scan/reader/wp5_reader.h"
#include "util/little_endian.h"

namespace tova::scan {

namespace {

// The reader's memory is limited, so that a file that makes it allocate
// without end costs it its life and not the machine its memory. Under the
// sanitizers, whose shadow memory is reserved address space, there is none.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif
#else
constexpr bool kLimitMemory = true;
#endif
constexpr rlim_t kReaderMemory = rlim_t{2} << 30;

// Blocking, for the child.
bool TransferAll(int fd, uint8_t* bytes, size_t count, bool sending) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = sending ? send(fd, bytes + done, count - done, MSG_NOSIGNAL) : recv(fd, bytes + done, count - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}


}  // namespace

int ServeReaderRequests(int fd) {
  std::string made;
  // Ends with the scan that asks.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (kLimitMemory) {
    const rlimit memory{kReaderMemory, kReaderMemory};
    setrlimit(RLIMIT_AS, &memory);
  }
  std::vector<uint8_t> document;
  while (true) {
    uint8_t request[9];
    if (!TransferAll(fd, request, sizeof request, false)) return 0;
    const uint64_t size = ReadQuad(request + 1);
    if (size > kLargestReadDocument || request[0] > static_cast<uint8_t>(ReaderWants::kOdt)) return 1;
    document.resize(size);
    if (!TransferAll(fd, document.data(), document.size(), false)) return 0;
    const auto wants = static_cast<ReaderWants>(request[0]);
    // A document the reader cannot read makes nothing: what the one before
    // made must not go back as its text.
    made.clear();
    const ReaderVerdict verdict =
        ReadWithLibwpd(document.data(), document.size(), wants, wants == ReaderWants::kWords ? nullptr : &made);
    if (wants == ReaderWants::kWords) made.clear();
    uint8_t answer[17];
    answer[0] = static_cast<uint8_t>(verdict.status);
    WriteQuad(answer + 1, static_cast<uint64_t>(verdict.words));
    WriteQuad(answer + 9, made.size());
    if (!TransferAll(fd, answer, sizeof answer, true)) return 0;
    if (!made.empty() && !TransferAll(fd, reinterpret_cast<uint8_t*>(made.data()), made.size(), true)) return 0;
  }
}

}  // namespace tova::scan
