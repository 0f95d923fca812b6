#pragma once
// The gallery's look at how a shown screen's texts sit in their places: a long translation must
// wrap between words or leave room, never cut a word in two or push a button's caption onto a
// second line inside the button.
#include <string>
#include <vector>

class SUIElement;

// "<Class id='Id'/>" of an element, as the gallery lists it.
std::string ShowAllElementName(SUIElement* element);

// The shown texts of a tree that do not fit, each as "<Class id='Id'/>" and what is wrong with it:
// a text whose lines break inside a word (where the line-break rules allow no break, because the
// word is wider than the text's view), or a push button whose caption takes more than one line (a
// button that hides its picture is a text link, judged as a text). Each text is laid out as its
// view shows it: its view's width, with no limit of height.
std::vector<std::string> ShowAllTextsThatDoNotFit(SUIElement* root);
