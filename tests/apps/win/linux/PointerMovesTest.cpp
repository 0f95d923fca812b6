// How the presented person's hands bring the X pointer to what they click: a second click on the
// point where the pointer stands must not ask xdotool to wait for a move (it waited for one that
// never came).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/win/linux/PointerMoves.h"

namespace {

std::string Words(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

TEST(EntryPointerMoves, MovesWithSyncOnlyWhereThePointerIsNot) {
    setupapp::PointerMoves moves;
    EXPECT_EQ(Words(moves.To({805, 594})), "mousemove --sync 805 594") << "where the pointer starts is not known";
    EXPECT_EQ(Words(moves.To({805, 594})), "") << "the pointer is there already";
    EXPECT_EQ(Words(moves.To({805, 595})), "mousemove --sync 805 595");
    EXPECT_EQ(Words(moves.To({560, 402})), "mousemove --sync 560 402");
    EXPECT_EQ(Words(moves.To({805, 595})), "mousemove --sync 805 595");
}

}  // namespace
