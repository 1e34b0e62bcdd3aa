// Prints the web page's bridge script for the method names given, for the script's own test.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/web/bridge_script.h"

int main(int argc, char** argv) {
  std::vector<std::string> methods(argv + 1, argv + argc);
  std::fputs(tomeliq::webBridgeScript(methods).c_str(), stdout);
  return 0;
}
