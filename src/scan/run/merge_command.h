#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>


namespace tova::scan {

// The text of tova-scan merge --help.
const std::string& MergeUsage();

// tova-scan merge OUT INPUT... (the arguments after "merge"): the saved
// JSON Lines of the shards of one run (--shard K/N), or their manifests,
// made one file, OUT, their lines sorted by the path they are about (a
// record's "file", a manifest line's "source") in byte order, each line as
// it was: the same bytes as one run's output sorted so. Every input must
// be of one kind, and every path in one line of them: errors name the
// input and its line, and write nothing. The summary of the whole run,
// counted from its records, goes to err. Returns 0 when OUT is written,
// 2 otherwise. "-" is standard input (nullptr: none); a signal that ends
// the run while OUT is written takes its temporary file away.
int RunMerge(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             std::istream* standard_input = nullptr);

}  // namespace tova::scan
