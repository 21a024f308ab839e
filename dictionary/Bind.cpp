// Names for filter and order expressions: every field by its prefixed name, the memos and
// the program's globals.
#include "dictionary/Dictionary.h"

#include "runtime/expr/BindTable.h"

namespace {

// Passes the file managers' binding calls on to a BindTable, so a manager that binds its own
// fields puts them straight into the table that BindDictionary fills.
class TableBinder : public rt::FieldBinder {
 public:
  explicit TableBinder(rt::BindTable& t) : table_(t) {}
  void bindFields(const rt::FileDesc& desc, const void* record) override {
    table_.bindFile(desc, record);
  }
  void bindMemo(std::string_view name, const char* buffer, std::size_t size) override {
    table_.bindMemo(name, buffer, size);
  }

 private:
  rt::BindTable& table_;
};

// A file with a manager binds through it, which keeps whatever the manager adds (DictFileManager
// also binds the first memo by name); without one, the record and memo come from BufferOf.
void bindFile(rt::FieldBinder& binder, const rt::FileDesc& d, rt::FileManager* manager) {
  if (manager) {
    manager->BindFields(binder);
    return;
  }
  // Files without a manager (the line files, or before DictionaryInit) bind directly.
  const BufferRef buf = BufferOf(d);
  binder.bindFields(d, buf.record);
  // Only the first memo is bound, and only when the buffer has a memo area; for a description
  // BufferOf does not know, both pointers are null.
  if (buf.memo && !d.memos.empty()) binder.bindMemo(d.memos[0].name, buf.memo, d.memos[0].size);
}

}  // namespace

void BindDictionary(rt::BindTable& table) {
  TableBinder binder(table);
// Files are bound in DataFiles.h order. Line files are given nullptr even though
// DictionaryInitFiles makes them a manager, so they are always bound straight from their buffers.
#define TW_BIND_KEYED(Name, ...) bindFile(binder, Name##Desc(), Name##Manager);
#define TW_BIND_LINE(Name, made) bindFile(binder, Name##Desc(), nullptr);
  TW_DATA_FILES(TW_BIND_KEYED, TW_BIND_LINE)
#undef TW_BIND_KEYED
#undef TW_BIND_LINE

  table.bind("cptog", cptog);
  // After the files, each global is bound under the same name the program variable has, so filter
  // and order expressions can name it as it is spelt in code.
  table.bind("mypath", mypath);
  table.bind("html", html);
  table.bind("grphx", grphx);
  table.bind("brwsr", brwsr);
  table.bind("txted", txted);
  table.bind("fftp", fftp);
  table.bind("mail", mail);
  table.bind("usr1", usr1);
  table.bind("usr2", usr2);
  table.bind("usr3", usr3);
  table.bind("usr4", usr4);
  table.bind("ubut1", ubut1);
  table.bind("ubut2", ubut2);
  table.bind("ubut3", ubut3);
  table.bind("ubut4", ubut4);
  table.bind("ding", ding);
  table.bind("cpanelopen", cpanelopen);
  table.bind("renewaldue", renewaldue);
  table.bind("domainname", domainname);
  table.bind("newlocaldir", newlocaldir);
  table.bind("queryfilter", queryfilter);
  table.bind("imagepath", imagepath);
  table.bind("statustext", statustext);
  table.bind("counttext", counttext);
  table.bind("pagecount", pagecount);
  table.bind("htmllinecount", htmllinecount);
  table.bind("htmlfilename", htmlfilename);
  table.bind("tempfilename", tempfilename);
  table.bind("CallRequest", CallRequest);
  table.bind("CallResponse", CallResponse);
  table.bind("NavRequest", NavRequest);
}
