#pragma once
// Searching a chapter.
namespace vermo {
void SEARCH();
}
