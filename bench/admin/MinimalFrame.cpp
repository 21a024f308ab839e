// The least a Qt desktop program of tarnwick's kind does before its frame shows: the measure
// tarnwick's start is taken against.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow frame;
  frame.setWindowTitle(QStringLiteral("Minimal Frame"));
  frame.setCentralWidget(new QMdiArea);
  frame.resize(900, 660);
  frame.show();
  return QApplication::exec();
}
