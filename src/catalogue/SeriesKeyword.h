#pragma once

#include <QString>

namespace soramado {

// The keyword that follows one series: it matches `title` and no other title, as the series
// search matches keywords (KeywordMatcher). Anchored at both ends of the title ("\z", not "$",
// which would also let the title with one line break after it through), with every character
// that means something in a pattern escaped and every control or line-separating character
// written as "\x{...}", so that the keyword stays one readable line of the subscriptions file:
// "Late Jazz Club (Live)" gives "^Late Jazz Club \(Live\)\z".
QString seriesTitleKeyword(const QString& title);

}  // namespace soramado
