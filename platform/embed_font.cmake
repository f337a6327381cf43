# Turns a font file into a C++ source holding its bytes: cmake -DINPUT=... -DOUTPUT=... -P embed_font.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT} at build time.\n#include <cstddef>\n\nnamespace platform {\nextern const unsigned char kBuiltinFontData[];\nextern const std::size_t kBuiltinFontSize;\nconst unsigned char kBuiltinFontData[] = {\n${bytes}\n};\nconst std::size_t kBuiltinFontSize = ${size};\n}  // namespace platform\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
