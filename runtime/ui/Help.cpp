/*
 * Runs a single help window that shows pages of a help book. The page paths come from the function
 * given to setHelpBook: an empty procedure name gives the contents page, and any other name gives
 * that procedure's page. Until setHelpBook is called, nothing opens. The window lists the anchors
 * of the contents page as topics and narrows them by the search words. It keeps its list in step
 * with whatever page the browser shows. editAction sends cut, copy or paste to the focused line
 * edit or plain text edit.
 */
#include "runtime/ui/Help.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/ui/Placement.h"
#include "runtime/ui/WindowLayer.h"

namespace rt {
namespace {

// Resource paths such as ":/help/a.htm" become "qrc:/help/a.htm"; anything else is taken as a
// local file path.
QUrl urlOf(const QString& page) {
  if (page.startsWith(":/")) return QUrl("qrc" + page);
  return QUrl::fromLocalFile(page);
}

QString readPage(const QUrl& url) {
  // Maps a qrc URL back to its ":" path. An unreadable file gives an empty string, which makes an
  // empty document.
  QFile f(url.scheme() == "qrc" ? ":" + url.path() : url.toLocalFile());
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The page view with the index of the book beside it: the topics of the contents page,
// narrowed to those whose title or text holds every word typed in the search field.
class HelpWindow : public QWidget {
 public:
  HelpWindow() {
    // Closing deletes the window; the QPointer in HelpState then turns null, so the next openHelp
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help"));
    search_ = new QLineEdit;
    auto* label = new QLabel(QStringLiteral("&Search for:"));
    label->setBuddy(search_);
    topics_ = new QListWidget;
    // Long topic names wrap within the list rather than run out of sight.
    topics_->setWordWrap(true);
    topics_->setTextElideMode(Qt::ElideNone);
    topics_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    topics_->setResizeMode(QListView::Adjust);
    page_ = new QTextBrowser;
    page_->setOpenExternalLinks(true);
    auto* split = new QSplitter;
    split->addWidget(topics_);
    split->addWidget(page_);
    split->setStretchFactor(1, 1);
    split->setSizes({170, 470});
    auto* find = new QHBoxLayout;
    find->addWidget(label);
    find->addWidget(search_, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(find);
    lay->addWidget(split, 1);
    connect(search_, &QLineEdit::textChanged, this, [this] { narrow(); });
    connect(search_, &QLineEdit::returnPressed, this,
            [this] { openTopic(topics_->currentItem()); });
    connect(topics_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openTopic(item); });
    // Links followed inside the browser also move the index to the matching topic.
    connect(page_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { follow(url); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    resize(640, 480);
  }

  QTextBrowser* page() const { return page_; }
  void showPage(const QUrl& url) {
    page_->setSource(url);
    follow(page_->source());  // the same page again changes no source
  }
  QLineEdit* search() const { return search_; }

  void setContents(const QUrl& contents) {
    // The same contents URL leaves the list, and the page texts cached on its items, as they are.
    if (contents == contents_) return;
    contents_ = contents;
    topics_->clear();
    QTextDocument doc;
    doc.setHtml(readPage(contents));
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto f = b.begin(); !f.atEnd(); ++f) {
        const QTextCharFormat c = f.fragment().charFormat();
        if (!c.isAnchor() || c.anchorHref().isEmpty()) continue;
        auto* item = new QListWidgetItem(f.fragment().text().trimmed(), topics_);
        // Relative links resolve against the contents page, so "forms.htm#ok" in
        // "qrc:/help/index.htm" is stored as "qrc:/help/forms.htm#ok".
        item->setData(Qt::UserRole, contents.resolved(QUrl(c.anchorHref())));
      }
    narrow();
  }

 private:
  void narrow() {
    // No words makes all_of true, so every topic shows again and the index goes back to the page
    // on display. Otherwise the first match is selected, or nothing when none matches.
    const QStringList words = search_->text().toLower().split(u' ', Qt::SkipEmptyParts);
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < topics_->count(); ++i) {
      QListWidgetItem* item = topics_->item(i);
      const QString title = item->text().toLower();
      const bool match = std::all_of(words.begin(), words.end(), [&](const QString& w) {
        // The title is checked first, so a page is read only when its title lacks the word.
        return title.contains(w) || textOf(item).contains(w);
      });
      item->setHidden(!match);
      if (match && !first) first = item;
    }
    if (words.isEmpty())
      follow(page_->source());
    else
      topics_->setCurrentItem(first);
  }

  QString textOf(QListWidgetItem* item) {
    // The lowercased text of a topic's page is cached under UserRole + 1, so each page is read at
    // most once per list.
    QVariant text = item->data(Qt::UserRole + 1);
    if (!text.isValid()) {
      QTextDocument doc;
      doc.setHtml(readPage(item->data(Qt::UserRole).toUrl()));
      text = doc.toPlainText().toLower();
      item->setData(Qt::UserRole + 1, text);
    }
    return text.toString();
  }

  // The index marks the topic of the page shown, none for a page that is no topic.
  void follow(const QUrl& url) {
    // The fragment is dropped, so any anchor within a page matches that page's topic. Hidden
    // topics are never marked.
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    for (int i = 0; i < topics_->count(); ++i) {
      QListWidgetItem* item = topics_->item(i);
      if (item->isHidden() ||
          item->data(Qt::UserRole).toUrl().adjusted(QUrl::RemoveFragment) != page)
        continue;
      topics_->setCurrentItem(item);
      topics_->scrollToItem(item);
      return;
    }
    topics_->setCurrentItem(nullptr);
    topics_->clearSelection();
  }

  void openTopic(QListWidgetItem* item) {
    if (item && !item->isHidden()) page_->setSource(item->data(Qt::UserRole).toUrl());
  }

  QLineEdit* search_;
  QListWidget* topics_;
  QTextBrowser* page_;
  QUrl contents_;
};

struct HelpState {
  std::function<QString(std::string_view)> pageOf;
  // Turns null by itself once the window deletes itself on close.
  QPointer<HelpWindow> window;
};

HelpState& help() {
  static HelpState h;
  return h;
}

void bringUp(QWidget* w) {
  // Only a window not yet shown is placed; a visible one keeps its position.
  if (!w->isVisible()) standInFrontOfOwner(w, true);
  w->show();
  w->raise();
  w->activateWindow();
}

// The help window at the page, made (and placed as a new window is) when none is open.
HelpWindow* openHelp(std::string_view procedure) {
  HelpState& h = help();
  if (!h.pageOf) return nullptr;
  const QString contents = h.pageOf({});
  // An unknown procedure falls back to the contents page. With neither page available, no window
  // is made.
  QString page = procedure.empty() ? contents : h.pageOf(procedure);
  if (page.isEmpty()) page = contents;
  if (page.isEmpty()) return nullptr;
  if (!h.window) {
    // A plain window of its own: it belongs to no procedure thread and blocks nothing.
    h.window = new HelpWindow;
    placeCentred(h.window);
  }
  // The topic list is rebuilt only when there is a contents page.
  if (!contents.isEmpty()) h.window->setContents(urlOf(contents));
  h.window->showPage(urlOf(page));
  bringUp(h.window);
  return h.window;
}

}  // namespace

void setHelpBook(std::function<QString(std::string_view)> pageOf) {
  help().pageOf = std::move(pageOf);
}

void showHelp(std::string_view procedure) {
  if (HelpWindow* w = openHelp(procedure)) w->page()->setFocus();
}

void showHelpSearch() {
  // An open window is brought up on the page it already shows; otherwise a new one opens at the
  // contents page.
  HelpWindow* w = help().window;
  if (w)
    bringUp(w);
  else
    w = openHelp({});
  if (!w) return;
  w->search()->setFocus();
  w->search()->selectAll();
}

QWidget* helpWindow() {
  return help().window;
}

QTextBrowser* helpBrowser() {
  return help().window ? help().window->page() : nullptr;
}

void editAction(EditAction action) {
  // Any other kind of focused widget is left alone.
  QWidget* w = QApplication::focusWidget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    switch (action) {
      case EditAction::Cut:
        e->cut();
        break;
      case EditAction::Copy:
        e->copy();
        break;
      case EditAction::Paste:
        e->paste();
        break;
    }
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    switch (action) {
      case EditAction::Cut:
        t->cut();
        break;
      case EditAction::Copy:
        t->copy();
        break;
      case EditAction::Paste:
        t->paste();
        break;
    }
  }
}

}  // namespace rt
