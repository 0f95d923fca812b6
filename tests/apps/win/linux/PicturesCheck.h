#pragma once
// The check of a run's pictures (Setup --pages DIR): every picture the manifest "pictures.tsv"
// lists is read back and must be a picture of what it is named after: not blank, no black band
// where the window grew and was not painted, the wizard as large as on every other page (the
// pages measure one size), and its title drawn where the window said it was when the picture
// was taken. Titles are compared by their pixels across the run: pictures with
// the same title must show the same title pixels, pictures with different titles different ones,
// so that a picture of the page before (or of nothing yet) gives itself away.
#include <string>
#include <vector>

namespace setuptest {

// The faults found, one line each, each naming the picture; empty when every picture is good.
// `count` says how many were checked.
std::vector<std::string> CheckPictures(const std::string& folder, int& count);

}  // namespace setuptest
