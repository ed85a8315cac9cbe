#pragma once

#include <string>

namespace tova::app {

// ".X" and n in two digits: ".X01" to ".X99".
std::string NumberedExtension(int n);

// The output name the dialog proposes for an input name: the name with the
// extension FIX; when that file exists, the name without its last
// extension and the first of .X01 to .X99 that names no file; empty when
// all of them exist. The name keeps the letter case it was given, and the
// new extension follows it: lower case when the input's extension (or,
// without one, its name) has lower-case letters, as memo.wp gives
// memo.fix, upper case otherwise (MEMO.WP gives MEMO.FIX). Names are never
// cut.
std::string DefaultOutputName(const std::string& input_name);

}  // namespace tova::app
