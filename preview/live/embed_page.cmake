# SPDX-License-Identifier: MIT
# Writes OUTPUT, a C++ source that holds the page's files, so that the program needs no file of
# them beside it. FILES: NAME=PATH pairs; the program finds each by NAME (built_in_page.h).
# Run as: cmake -DOUTPUT=... "-DFILES=index.html=/path/index.html;..." -P embed_page.cmake
set(text "// Written at build time by preview/live/embed_page.cmake from the page's files.\n")
string(APPEND text "#include \"built_in_page.h\"\n\n#include <cstring>\n\nnamespace kestrawing::live {\n\nnamespace {\n\n")
set(table "")
set(index 0)
foreach(pair IN LISTS FILES)
  string(FIND "${pair}" "=" equals)
  string(SUBSTRING "${pair}" 0 ${equals} name)
  math(EXPR after "${equals} + 1")
  string(SUBSTRING "${pair}" ${after} -1 path)
  file(READ "${path}" bytes HEX)
  string(LENGTH "${bytes}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  # Lines of a readable length.
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND text "// ${name}\nconst unsigned char file_${index}[] = {0x00,\n${bytes}};\n\n")
  string(APPEND table "    {\"${name}\", file_${index} + 1, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "struct BuiltInFile {\n    const char* name;\n    const unsigned char* bytes;\n    size_t size;\n};\n\n")
string(APPEND text "const BuiltInFile files[] = {\n${table}};\n\n}  // namespace\n\n")
string(APPEND text "std::optional<std::string> built_in_page_file(const std::string& name) {\n")
string(APPEND text "    for (const BuiltInFile& file : files)\n")
string(APPEND text "        if (name == file.name) return std::string(reinterpret_cast<const char*>(file.bytes), file.size);\n")
string(APPEND text "    return std::nullopt;\n}\n\n}  // namespace kestrawing::live\n")
# Written only when it changes, so that the program is not rebuilt for nothing.
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
