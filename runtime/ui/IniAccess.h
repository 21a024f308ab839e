// The program's INI file as the window layer reads and writes it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace rt {

// The INI file that window positions go to, named by the program; none until it is.
void setProgramIniFile(std::string name);
std::string iniGet(std::string_view section, std::string_view key, std::string_view fallback);
void iniPut(std::string_view section, std::string_view key, std::string_view value);
// Several keys of one section in one write of the file.
void iniPut(std::string_view section,
            std::initializer_list<std::pair<std::string_view, std::string_view>> entries);

}  // namespace rt
