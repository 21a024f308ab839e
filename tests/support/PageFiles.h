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

// The managers of a domain's files and its pages' files, as the dictionary holds them now.
inline std::vector<FileManager*> pageManagers() {
  return {DomainsManager, WebPagesManager, WPMetaManager,   WPLinksManager,
          WPIMGManager,   WPFormManager,   WPScriptsManager};
}

}  // namespace rt::testing
