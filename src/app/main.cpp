#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage =
    "Usage: pelmora [--help] [--version]\n"
    "\n"
    "Pelmora, an idle merge game: dragons fly their paths over a village and pay\n"
    "their tier's income at every money point they pass.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "pelmora " << PELMORA_VERSION << "\n";
    return 0;
  }
  if (argc == 1) {
    std::cerr << "pelmora: the game itself is not built yet; try --help\n";
    return 2;
  }
  std::cerr << "pelmora: unknown argument '" << argv[1] << "'; try --help\n";
  return 2;
}
