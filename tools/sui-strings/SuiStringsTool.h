#pragma once
// The commands of sui-strings, over the framework's string tables and translating markup reader:
//   lookup TABLE KEY [--lcid N]        the text of the key, as the program finds it
//   validate TABLE [--lcid N]          the warnings (stale or missing hashes, missing or untranslated
//                                      texts of the language); exit 1 when there are any
//   count TABLE [--lcid N]             the words of the table (and those not translated)
//   export TABLE --sus|--rc|--wxl [--lcid N] OUT
//                                      the table as XML (with --lcid: the language's runtime table,
//                                      its texts as BaseText, kept where a translation is empty,
//                                      hashes made anew), as a resource script (and OUT's header,
//                                      OUT with the extension ".h") or as a WiX localization file
//   import --rc|--wxl|--quoted FILE OUT.sus
//   extract MARKUP... OUT.sus          the screens' texts added to the table (OUT.sus kept when it exists)
//   translate MARKUP TABLE --lcid N OUT.sui
//                                      the screen with the language's texts
//   merge TABLE OTHER --lcid N         OTHER's translations of the language into TABLE
// Files are written to a temporary file beside them and renamed only when everything succeeded;
// the folders an output names are made when missing.
// The language N is decimal or "0x" hexadecimal.
#include <ostream>
#include <string>
#include <vector>

namespace suistrings {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors);

}  // namespace suistrings
