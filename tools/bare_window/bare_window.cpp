// The calculator's window with nothing behind it: the same controls, sizes and fonts, and no
// calculator. It is the baseline that the start-up benchmark and the e2e harness measure against.
// A clicked key only shows its caption in the expression line, so that a test driving the keys
// from outside has something to read back.
#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QFont sized(const QWidget& w, qreal points) {
  QFont f = w.font();
  f.setPointSizeF(points);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);

  QWidget window;
  window.setWindowTitle(QStringLiteral("電卓"));

  auto* panel = new QWidget(&window);
  panel->setFixedHeight(57);
  auto* label = new QLabel(panel);
  label->setFont(sized(*label, 16));
  label->setFixedHeight(25);
  auto* edit = new QLineEdit(panel);
  edit->setFont(sized(*edit, 24));
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(0);
  panelLayout->addWidget(label);
  panelLayout->addWidget(edit, 1);

  const QStringList captions = {
      QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),  QStringLiteral("÷"),
      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),  QStringLiteral("×"),
      QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),  QStringLiteral("－"),
      QStringLiteral("0"), QStringLiteral("."), QStringLiteral("＝"), QStringLiteral("＋")};
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (int i = 0; i < captions.size(); ++i) {
    auto* key = new QPushButton(captions[i], &window);
    key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QObject::connect(key, &QPushButton::clicked, label,
                     [label, key] { label->setText(key->text()); });
    grid->addWidget(key, i / 4, i % 4);
  }

  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel);
  layout->addLayout(grid, 1);

  window.resize(320, 240);
  window.show();
  return app.exec();
}
