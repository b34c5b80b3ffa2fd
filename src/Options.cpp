/*
 * Turns the command line into an Options value, or throws an AdbException that ends with the usage
 * line. parse_options goes through the arguments once from left to right and leaves the number of
 * --keys=N to key_limit. How many paths were given is not checked here.
 */
#include "Options.h"

#include "base/AdbException.h"

namespace depkeep {

namespace {

// An array rather than a pointer, so that sizeof less one gives the length of the prefix, 7.
constexpr const char kKeysOption[] = "--keys=";

// The N of --keys=N: decimal digits only, from 1 to kMaxKeysLimit.
std::size_t key_limit(const std::string& argument) {
  const std::string digits = argument.substr(sizeof kKeysOption - 1);
  std::size_t value = 0;
  // Ten digits are enough for kMaxKeysLimit and keep the value far from overflowing a 64-bit
  // size_t. Leading zeros count as digits: 0000000005 is 5, but one more zero is refused.
  bool valid = !digits.empty() && digits.size() <= 10;
  for (char c : digits) {
    valid = valid && c >= '0' && c <= '9';
    if (valid) value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (!valid || value < 1 || value > kMaxKeysLimit)
    throw AdbException("Hibas kulcskorlat: " + argument + " (1 es " +
                       std::to_string(kMaxKeysLimit) + " kozotti egesz szam kell)\n" + kUsage);
  return value;
}

}  // namespace

// DEPKEEP_VERSION must be defined as a string when this is compiled.
const char* const kVersion = DEPKEEP_VERSION;

Options parse_options(int argc, const char* const* argv) {
  Options options;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An empty argument and a lone "-" are paths too. After "--" even "--json" is a path.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      options.paths.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--explain") {
      options.explain = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument.compare(0, sizeof kKeysOption - 1, kKeysOption) == 0) {
      // When the option is repeated, the last limit holds.
      options.maxKeys = key_limit(argument);
    } else {
      throw AdbException("Ismeretlen kapcsolo: " + argument + "\n" + kUsage);
    }
  }
  // Tested after the loop, so the order of the two options does not matter.
  if (options.explain && options.json)
    throw AdbException("A --explain es a --json kapcsolo egyutt nem hasznalhato\n" +
                       std::string(kUsage));
  return options;
}

// The default of 1000 in this text repeats Options::maxKeys and has to change with it.
std::string help_text() {
  return std::string(kUsage) +
         "\n"
         "\n"
         "Eldonti, hogy a felbontas megorzi-e a fuggosegeket, es a jelentesbe\n"
         "(output_file) irja a feladatot es a valaszt.\n"
         "\n"
         "Kapcsolok:\n"
         "  --explain   minden fuggoseg indoklasa, a veszteseg nelkuli\n"
         "              osszekapcsolas es a tervezes (kulcsok, normalformak,\n"
         "              felbontasok) a szabvanyos kimeneten, olvashatoan\n"
         "  --json      ugyanez egy JSON dokumentumban a szabvanyos kimeneten\n"
         "  --keys=N    semankent legfeljebb N kulcsot sorol fel a tervezesi\n"
         "              beszamolo (alapertek: 1000)\n"
         "  --help      ez a szoveg\n"
         "  --version   a program verzioja\n"
         "  --          a kapcsolok vege: utana minden argumentum utvonal\n";
}

}  // namespace depkeep
