#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    QApplication::setOrganizationName(QStringLiteral("Tessaline"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessaline"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
