#!/usr/bin/env bash
# Fuzzes the web shell's request reader (llhttp under our rules) for SECONDS seconds (default
# 60), with AddressSanitizer and UndefinedBehaviorSanitizer, in build-fuzz/: any bytes, in
# pieces of any size, read as one connection's requests. GCC builds it with our mutation driver
# (clang 14 cannot compile std::expected, which the rules' sources use).
#   scripts/fuzz-request-reader.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
mkdir -p "$out/seeds"
llhttp=/usr/share/llhttp
flags=(-g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all -Isrc -I/usr/share/include/llhttp)
for c in llhttp api http; do gcc -c "${flags[@]}" -w "$llhttp/$c.c" -o "$out/llhttp-$c.o"; done
g++ -std=c++23 "${flags[@]}" tests/shell/web/fuzz/request_reader_fuzz.cpp tests/shell/web/fuzz/mutation_driver.cpp \
  src/shell/web/request_reader.cpp src/shell/web/request_check.cpp src/shell/bridge/session_token.cpp \
  src/shell/bridge/system_random_posix.cpp "$out"/llhttp-*.o -o "$out/request_reader_fuzz"
# Seeds (the first byte sets the pieces' size): a call, a chunked call with trailers and a
# pipelined request, an absolute-form OPTIONS.
printf '\x10POST /api/call/GetConfig HTTP/1.1\r\nHost: 127.0.0.1:1\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n[]' \
  > "$out/seeds/call"
printf '\x03POST /c HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n2;x=y\r\n[]\r\n0\r\nX-Sum: 1\r\n\r\nGET / HTTP/1.1\r\nHost: a\r\n\r\n' \
  > "$out/seeds/chunked"
printf '\x01OPTIONS http://127.0.0.1:1/x?y HTTP/1.2\r\nHost: a\r\nConnection: close\r\n\r\n' > "$out/seeds/absolute"
cd "$out" && ./request_reader_fuzz "$seconds" seeds/*
