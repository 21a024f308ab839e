// The page files as the dictionary relates them: a page's details hang off WebPages.
#pragma once

#include <vector>

#include "dictionary/Dictionary.h"

namespace rt::testing {

// The links to WebPages, one per kind of page detail.
inline std::vector<DictRelation> detailLinks() {
  std::vector<DictRelation> out;
  for (const DictRelation& r : DictionaryRelations())
    if (r.parent == &WebPagesDesc()) out.push_back(r);
  return out;
}

}  // namespace rt::testing
