#pragma once

// The reader child's side of reader_child.h: the document read with the
// field's reader (libwpd), under a memory limit, ended with the scan that
// asks.

namespace tova::scan {

// Answers requests on fd until it is closed. Returns the exit code.
int ServeReaderRequests(int fd);

}  // namespace tova::scan
