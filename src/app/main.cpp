/*
 * Parses the command line and runs the app with the resulting options; Run's result becomes the
 * exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine::Result parsed = CommandLine::Parse(args);
  // Bad arguments exit with 2 before any App is constructed.
  if (!parsed.error.empty()) {
    std::cerr << "critterstack: " << parsed.error << "\nTry --help.\n";
    return 2;
  }
  App app(std::move(parsed.options));
  return app.Run();
}
