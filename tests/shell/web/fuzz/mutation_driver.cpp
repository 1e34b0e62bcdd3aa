// A small mutation fuzzer that runs a libFuzzer harness where libFuzzer is not at hand (GCC):
// starts from the seed files given, and for SECONDS seconds runs their mutants, each a few byte
// flips, insertions of HTTP's own tokens, deletions and splices. A crash or an abort is the
// finding; the input that caused it is written to crash-input.
//   driver SECONDS SEED...
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string current;  // the input being run, written out if it ends the program

void writeCurrent() {
  const int fd = open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  (void)!write(fd, current.data(), current.size());
  close(fd);
}

const char* const kTokens[] = {"\r\n", "\r\n\r\n", "\n", "\r", ": ", " ", "\t", ";", "=", ",", "0\r\n\r\n",
                               "Content-Length: ", "Transfer-Encoding: chunked", "Host: 127.0.0.1:1", "HTTP/1.1",
                               "HTTP/1.0", "ffffffffffffffff", "\0", "POST /api/call/GetConfig ", "GET * ", "http://"};

std::string mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937_64& random) {
  const int edits = 1 + static_cast<int>(random() % 6);
  for (int e = 0; e < edits; ++e) {
    const size_t at = input.empty() ? 0 : random() % (input.size() + 1);
    switch (random() % 5) {
      case 0:
        if (!input.empty()) input[at % input.size()] = static_cast<char>(random());
        break;
      case 1: {
        const char* token = kTokens[random() % std::size(kTokens)];
        input.insert(at, token[0] == '\0' ? std::string(1, '\0') : std::string(token));
        break;
      }
      case 2: input.erase(at, random() % 16); break;
      case 3: {
        const std::string& other = seeds[random() % seeds.size()];
        const size_t from = other.empty() ? 0 : random() % other.size();
        input.insert(at, other.substr(from, random() % 64));
        break;
      }
      case 4: input.insert(at, std::string(random() % 32, static_cast<char>(random()))); break;
    }
  }
  return input.substr(0, 4096);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS SEED...\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds;
  for (int i = 2; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  __sanitizer_set_death_callback(writeCurrent);
  std::signal(SIGABRT, [](int) {
    writeCurrent();
    std::_Exit(134);
  });
  std::mt19937_64 random(std::random_device{}());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[1]));
  uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int batch = 0; batch < 1000; ++batch, ++runs) {
      current = mutate(seeds[random() % seeds.size()], seeds, random);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(current.data()), current.size());
    }
  }
  std::printf("%llu runs, no finding\n", static_cast<unsigned long long>(runs));
  return 0;
}
