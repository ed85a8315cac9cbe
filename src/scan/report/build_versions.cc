/*
 * Hands out version strings fixed at build time through macros.
 */
#include "scan/report/build_versions.h"

namespace tova::scan {

std::string_view TovaVersion() { return TOVA_VERSION; }

std::string_view LibwpdVersion() { return TOVA_LIBWPD_VERSION; }

}  // namespace tova::scan
