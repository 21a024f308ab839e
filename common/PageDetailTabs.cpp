/*
 * Builds the parts of a page form's detail tab: AddDetailTab appends the tab row, its list and
 * three buttons numbered on from the tab, DetailTabList describes the table behind that list, and
 * DetailFormChildren gives the five child forms that the buttons run by number.
 */
#include "common/PageDetailTabs.h"

void AddDetailTab(std::vector<rt::ControlRow>& c, int sheet, int tab, const char* text,
                  std::size_t list, const char* changeText, bool insertAndDelete) {
  using K = rt::ControlKind;
  using B = rt::ButtonRole;
  const B insert = insertAndDelete ? B::Insert : B::None;
  const B remove = insertAndDelete ? B::Delete : B::None;
  // Example: tab 10 puts the list at 11 and the Insert, Change and Delete buttons at 12, 13 and
  // 14; the Insert and Delete rows are added even with role None, so the numbers never shift.
  c.push_back({tab, K::Tab, text, sheet});
  c.push_back({tab + detailtab::List, K::List, "", tab});
  c.push_back(rt::asButton(insert, {tab + detailtab::Insert, K::Button, "&Insert", tab}, list));
  c.push_back(rt::asButton(B::Change, {tab + detailtab::Change, K::Button, changeText, tab}, list));
  c.push_back(rt::asButton(remove, {tab + detailtab::Delete, K::Button, "&Delete", tab}, list));
}

rt::ListTable DetailTabList(int tab, rt::KeyedFile& file, const char* format,
                            std::vector<const char*> fields, const char* key, int child,
                            const char* locator) {
  // The table has one order: key `key`, limited to records matching WEB:PAGEPATH.
  return {.control = tab + detailtab::List,
          .file = &file,
          .format = format,
          .fields = std::move(fields),
          .orders = {{.key = key, .locatorField = locator, .range = {"WEB:PAGEPATH"}}},
          .update = child};
}

std::vector<rt::ChildRow> DetailFormChildren() {
  return {{1, nullptr, "UpdateWPMeta"},
          {2, nullptr, "UpdateWPLinks"},
          {3, nullptr, "UpdateWPForm"},
          {4, nullptr, "UpdateWPIMG"},
          {5, nullptr, "UpdateWPScripts"}};
}
