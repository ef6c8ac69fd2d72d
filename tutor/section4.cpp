#include "tutor/sections.h"

namespace tutor {

// Until the lesson is written, entering it only marks it visited.
void run_section4(SectionMark& mark, const std::string&) { mark = SectionMark::Visited; }

}  // namespace tutor
