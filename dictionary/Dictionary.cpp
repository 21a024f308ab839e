#include "dictionary/Dictionary.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/text/Dates.h"

#define TW_PAIR(Name, ...)                  \
  rt::FileManager* Name##Manager = nullptr; \
  rt::FileRelations* Name##Relations = nullptr;
TW_DATA_FILES(TW_PAIR, TW_PAIR)
#undef TW_PAIR

namespace {

// A keyed file's manager that binds the file's memo by its name after the fields.
class DictFileManager : public rt::FileManager {
 public:
  void BindFields(rt::FieldBinder& binder) override {
    rt::FileManager::BindFields(binder);
    if (keyedFile() && !keyedFile()->desc().memos.empty() && !keyedFile()->memoBuffers().empty())
      binder.bindMemo(keyedFile()->desc().memos[0].name, keyedFile()->memoBuffers()[0],
                      keyedFile()->desc().memos[0].size);
  }
};

// A new note is dated today before the user types anything.
class DnotesFileManager : public DictFileManager {
 public:
  void PrimeNewRecord() override {
    DNO.DATE = rt::TODAY();
    DictFileManager::PrimeNewRecord();
  }
};

// Releasing a pair through its relation manager also shuts its file manager down and
// clears both global pointers.
class DictRelations : public rt::FileRelations {
 public:
  DictRelations(rt::FileManager** fm, rt::FileRelations** self) : fm_(fm), self_(self) {}
  void Teardown() override {
    if (*fm_) {
      (*fm_)->Kill();
      delete *fm_;
      *fm_ = nullptr;
    }
    rt::FileRelations::Teardown();
    *self_ = nullptr;
  }

 private:
  rt::FileManager** fm_;
  rt::FileRelations** self_;
};

struct Pair {
  const char* label;
  int made;              // see DataFiles.h
  rt::KeyedFile* keyed;  // or
  rt::LineFile* line;
  rt::FileManager** manager;
  rt::FileRelations** relations;
};

#define TW_KEYED_PAIR(Name, file, BUF, LAYOUT, diskName, made) \
  {#file, made, &file, nullptr, &Name##Manager, &Name##Relations},
#define TW_LINE_PAIR(Name, made) {#Name, made, nullptr, &Name, &Name##Manager, &Name##Relations},
const Pair kPairs[] = {TW_DATA_FILES(TW_KEYED_PAIR, TW_LINE_PAIR)};
#undef TW_KEYED_PAIR
#undef TW_LINE_PAIR

// Parent to child and the two keys whose first fields are linked: the child's key lists the
// children of one parent. Every one deletes its children with the parent and changes nothing
// on update.
struct RelationSpec {
  rt::FileRelations** parent;
  rt::FileRelations** child;
  rt::KeyedFile* parentFile;
  rt::KeyedFile* childFile;
  const char* parentKey;
  const char* childKey;
};

const RelationSpec kRelations[] = {
    {&DomainsRelations, &WebPagesRelations, &Domains, &WebPages, "DOM:name", "WEB:NAMES"},
    {&WebPagesRelations, &WPMetaRelations, &WebPages, &WPMeta, "WEB:Path", "WPM:PagePath"},
    {&WebPagesRelations, &WPLinksRelations, &WebPages, &WPLinks, "WEB:Path", "WPL:PathName"},
    {&WebPagesRelations, &WPFormRelations, &WebPages, &WPForm, "WEB:Path", "WPF:PageName"},
    {&WebPagesRelations, &WPIMGRelations, &WebPages, &WPIMG, "WEB:Path", "WPI:PageName"},
    {&WebPagesRelations, &WPScriptsRelations, &WebPages, &WPScripts, "WEB:Path", "WPS:PageNam"},
};

int firstFieldOf(const rt::FileDesc& d, const char* key) {
  const int k = d.keyIndex(key);
  if (k < 0) throw std::logic_error("no key " + std::string(key) + " in " + d.label);
  return d.keys[static_cast<std::size_t>(k)].components.front();
}

std::unique_ptr<DictRelations> owned[std::size(kPairs)];

const Pair& pairOf(std::string_view label) {
  for (const auto& p : kPairs)
    if (label == p.label) return p;
  throw std::invalid_argument("no data file " + std::string(label));
}

int indexOf(const Pair& p) {
  return static_cast<int>(&p - kPairs);
}

void inMakingOrder(std::vector<const Pair*>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair* a, const Pair* b) { return a->made < b->made; });
}

void setUpFileManager(const Pair& p) {
  rt::FileManager* fm = p.keyed == &dnotes ? new DnotesFileManager : new DictFileManager;
  *p.manager = fm;
  if (p.keyed) {
    fm->Init(*p.keyed, p.label);
    const auto& keys = p.keyed->desc().keys;
    for (std::size_t k = 0; k < keys.size(); ++k)
      fm->AddKey(static_cast<int>(k), keys[k].description, keys[k].autoNumber);
  } else {
    // The line files have no label text; their names come from the globals at opening.
    fm->Init(*p.line, "");
    const bool page = p.line == &DOS;
    if (page) {
      fm->SetFileName([] { return htmlfilename.str(); });
      p.line->send("/ENDOFRECORD=1,10");
    } else {
      fm->SetFileName([] { return tempfilename.str(); });
    }
    fm->SetCreate(!page);
  }
  fm->SetOpenMode({rt::Access::ReadWrite, rt::Share::DenyWrite});
  fm->SetLockRecover(10);
}

void registerRelations(const Pair& p) {
  rt::FileRelations* self = *p.relations;
  for (std::size_t i = 0; i < std::size(kRelations); ++i) {
    const RelationSpec& r = kRelations[i];
    if (r.child == p.relations && *r.parent) self->AddRelation(**r.parent);
    if (r.parent == p.relations && *r.child) {
      const DictRelation& link = DictionaryRelations()[i];
      self->AddRelation(**r.child, link.childKey, {{link.parentField, link.childField}});
    }
  }
}

}  // namespace

void DictionaryInitFiles(const std::vector<std::string_view>& labels) {
  std::vector<const Pair*> pairs;
  for (auto label : labels) pairs.push_back(&pairOf(label));
  inMakingOrder(pairs);
  // Every relation manager exists before any pair is set up, so relations can name them.
  for (const Pair* p : pairs) {
    auto& slot = owned[indexOf(*p)];
    slot = std::make_unique<DictRelations>(p->manager, p->relations);
    *p->relations = slot.get();
  }
  for (const Pair* p : pairs) {
    setUpFileManager(*p);
    (*p->relations)->Init(**p->manager);
    registerRelations(*p);
  }
  // A change a killed run left half done is settled, in all its files, before any window
  // shows them; one that cannot be yet keeps its files read-only until it can.
  for (bool moved = true; moved;) {
    moved = false;
    for (const Pair* p : pairs)
      if (p->keyed && p->keyed->finishInterruptedChanges()) moved = true;
  }
}

void DictionaryInit() {
  std::vector<std::string_view> all;
  for (const Pair& p : kPairs) all.push_back(p.label);
  DictionaryInitFiles(all);
}

const std::vector<DictRelation>& DictionaryRelations() {
  static const std::vector<DictRelation> links = [] {
    std::vector<DictRelation> out;
    for (const auto& r : kRelations) {
      const rt::FileDesc& pd = r.parentFile->desc();
      const rt::FileDesc& cd = r.childFile->desc();
      out.push_back({&pd, &cd, cd.keyIndex(r.childKey), firstFieldOf(pd, r.parentKey),
                     firstFieldOf(cd, r.childKey)});
    }
    return out;
  }();
  return links;
}

void RemoveInsertPlaceholders() {
  for (rt::FileManager* fm : {DomainsManager, RegistrarsManager, HostsManager})
    if (fm) fm->RemovePlaceholders();
}

void DictionaryKill() {
  std::vector<const Pair*> pairs;
  for (const Pair& p : kPairs) pairs.push_back(&p);
  inMakingOrder(pairs);
  for (const Pair* p : pairs) {
    if (*p->relations) (*p->relations)->Teardown();
    owned[indexOf(*p)].reset();
  }
}
