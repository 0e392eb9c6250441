// A Qt generic plugin that drives a program's start from outside, for bench_start_road: the
// benchmark loads it into the program through Qt's own plugin variables
// (QT_QPA_GENERIC_PLUGINS=startroadprobe), so the program runs unchanged.
//
// It presses "Login" in the login window ("frmLogin", whose name box the program has filled
// in) and, as soon as the window named by STARTROAD_READY_WINDOW is shown with no modal
// window in front of it, prints "ready" on the standard output; the benchmark then ends the
// program.
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class StartRoadProbe : public QObject
{
public:
    StartRoadProbe() : m_readyWindow(qEnvironmentVariable("STARTROAD_READY_WINDOW"))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const QString name = watched->objectName();
            if (name == QLatin1String("frmLogin"))
                QTimer::singleShot(0, watched, [watched] { pressLogin(watched); });
            else if (name == m_readyWindow)
                QTimer::singleShot(0, this, &StartRoadProbe::reportWhenReady);
        }
        return false;
    }

private:
    static void pressLogin(QObject *login)
    {
        if (auto *button = login->findChild<QPushButton *>(QStringLiteral("cmdLogin")))
            button->click();
    }

    void reportWhenReady()
    {
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(1, this, &StartRoadProbe::reportWhenReady);
            return;
        }
        std::printf("ready\n");
        std::fflush(stdout);
    }

    QString m_readyWindow;
};

} // namespace

class StartRoadProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startroadprobe.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("startroadprobe"), Qt::CaseInsensitive) == 0
                   ? new StartRoadProbe
                   : nullptr;
    }
};

#include "StartRoadProbe.moc"
