#include "Options.h"

#include "base/AdbException.h"

namespace depkeep {

const char* const kVersion = DEPKEEP_VERSION;

Options parse_options(int argc, const char* const* argv) {
  Options options;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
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
    } else {
      throw AdbException("Ismeretlen kapcsolo: " + argument + "\n" + kUsage);
    }
  }
  if (options.explain && options.json)
    throw AdbException("A --explain es a --json kapcsolo egyutt nem hasznalhato\n" +
                       std::string(kUsage));
  return options;
}

std::string help_text() {
  return std::string(kUsage) +
         "\n"
         "\n"
         "Eldonti, hogy a felbontas megorzi-e a fuggosegeket, es a jelentesbe\n"
         "(output_file) irja a feladatot es a valaszt.\n"
         "\n"
         "Kapcsolok:\n"
         "  --explain   minden fuggoseg indoklasa es a veszteseg nelkuli\n"
         "              osszekapcsolas a szabvanyos kimeneten, olvashatoan\n"
         "  --json      ugyanez egy JSON dokumentumban a szabvanyos kimeneten\n"
         "  --help      ez a szoveg\n"
         "  --version   a program verzioja\n"
         "  --          a kapcsolok vege: utana minden argumentum utvonal\n";
}

}  // namespace depkeep
