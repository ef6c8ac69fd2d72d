#pragma once
// The six sections the main menu runs.  Each marks itself visited before it
// draws anything and returns at its end or when the user chose the menu.
#include <string>

#include "tutor/tutor.h"

namespace tutor {

void run_section1(SectionMark& mark, const std::string& greeting_name);
void run_section2(SectionMark& mark, const std::string& greeting_name);
void run_section3(SectionMark& mark, const std::string& greeting_name);
void run_section4(SectionMark& mark, const std::string& greeting_name);
void run_section5(SectionMark& mark, const std::string& greeting_name);
void run_section6(SectionMark& mark, const std::string& greeting_name);

}  // namespace tutor
