# Copies a text file with CR LF line ends, whatever its line ends were, for the
# Windows zip: cmake -D IN=FILE -D OUT=FILE -P crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
