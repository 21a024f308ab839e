// The file manager and relation manager of every data file, made by DictionaryInit and
// released by DictionaryKill. Procedures open their files through the relation managers.
#pragma once

#include <string_view>
#include <vector>

#include "dictionary/Files.h"
#include "dictionary/Globals.h"
#include "runtime/data/FileManager.h"
#include "runtime/data/FileRelations.h"

namespace rt {
class BindTable;
}

#define TW_PAIR_DECL(Name, ...)          \
  extern rt::FileManager* Name##Manager; \
  extern rt::FileRelations* Name##Relations;
TW_DATA_FILES(TW_PAIR_DECL, TW_PAIR_DECL)
#undef TW_PAIR_DECL

// Every pair, made and released in the order DataFiles.h gives them.
void DictionaryInit();
void DictionaryKill();

// The pairs of the files named by their labels (a program that declares fewer files), made
// in the same order; DictionaryKill releases whatever was made.
void DictionaryInitFiles(const std::vector<std::string_view>& labels);

// A parent-child link between two data files: the child records whose childField equals
// (NOCASE) the parent record's parentField belong to it; the child's key childKey leads
// with childField. The cascade deletes follow these.
struct DictRelation {
  const rt::FileDesc* parent;
  const rt::FileDesc* child;
  int childKey;
  int parentField;
  int childField;
};
// Every link, each parent before its children.
const std::vector<DictRelation>& DictionaryRelations();

// Removes the records that inserts of domains, registrars and hosts reserved and never
// completed (the program ended with a form open). Run at start, before any window opens.
void RemoveInsertPlaceholders();

// Binds every field, memo and global by its name for filter and order expressions.
void BindDictionary(rt::BindTable& table);
