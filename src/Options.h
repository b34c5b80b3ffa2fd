#ifndef DEPKEEP_OPTIONS_H_
#define DEPKEEP_OPTIONS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace depkeep {

extern const char* const kVersion;
inline constexpr const char* kUsage = "Hasznalat: depkeep <input_file> <output_file>";

// What the command line asks for. Options count wherever they stand before
// "--"; the first two other arguments are the paths, and any after them are
// ignored.
struct Options {
  bool explain = false;  // the account for a person, on standard output
  bool json = false;     // the account as JSON, on standard output
  bool help = false;
  bool version = false;
  // How many keys the design account lists a schema (--keys=N).
  std::size_t maxKeys = 1000;
  std::vector<std::string> paths;  // the problem's and the report's, when given
};

// Reads argv[1..argc). Both --explain and --json at once throw
// AdbException, as standard output holds one account. An argument that starts with "-" and is not a
// known option (a lone "-" is a path) throws AdbException naming it, followed by the usage line;
// so does --keys=N when N is not a whole number from 1 to kMaxKeysLimit.
inline constexpr std::size_t kMaxKeysLimit = 1000000000;
Options parse_options(int argc, const char* const* argv);

// The usage line and what each option does, for --help.
std::string help_text();

}  // namespace depkeep

#endif  // DEPKEEP_OPTIONS_H_
