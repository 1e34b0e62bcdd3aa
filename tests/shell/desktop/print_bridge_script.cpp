// Prints the bridge script for a token and method names, for the script's own test.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/desktop/bridge_script.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: print_bridge_script TOKEN [METHOD...]\n");
    return 2;
  }
  std::vector<std::string> methods(argv + 2, argv + argc);
  std::fputs(tomeliq::buildBridgeScript(methods, argv[1]).c_str(), stdout);
  std::fputs("\n//--before-close--\n", stdout);
  std::fputs(tomeliq::beforeCloseCallBody().c_str(), stdout);
  return 0;
}
