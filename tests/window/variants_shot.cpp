// A picture of the "Porównanie wariantów" window for the README (not a test): the example
// case against the same catchment with 5 % of its area sealed (moved from its largest
// land-use cell to roofs and paved parking), 1000 realisations each. With a count of variants
// after the picture's name (2 to 8), the later ones have 10 %, 15 %, ... sealed.
//   xvfb-run -s "-screen 0 1280x1024x24" build/tests/window/variants_shot docs/screenshot-variants.png
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/window/variants_shot docs/window-variants-1024x768.png 8
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ZlewniaSeries.h"
#include "files/DataFiles.h"
#include "text/NumText.h"
#include "window/main/Formatka.h"
#include "window/main/FormatkaUi.h"
#include "window/tools/PorownanieWariantowOkno.h"
#include "window/widgets/TestDoubles.h"

using namespace moravel;

int main(int argc, char** argv)
{
    const int variants = argc > 2 ? std::atoi(argv[2]) : 2;
    if (argc < 2 || variants < 2 || variants > 8) {
        std::fprintf(stderr, "usage: variants_shot <picture.png> [variants, 2 to 8]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QChar comma = QLatin1Char(',');

    // The sealed variants: each its own SCS file and project beside the example's other files.
    QTemporaryDir dir;
    const QString examplesDir = QStringLiteral(MORAVEL_EXAMPLES_DIR);
    window::RecordingMessages messages;
    window::QueueFileDialogs dialogs;
    dialogs.answers.push_back(examplesDir + QStringLiteral("/zlewnia.kpr"));
    for (int k = 1; k < variants; ++k) {
        const QString scs = dir.filePath(QStringLiteral("uszczelniona%1.kws").arg(k));
        const QString project = dir.filePath(QStringLiteral("uszczelnienie %1%.kpr").arg(5 * k));
        files::WriteScsFile(scs, examples::ZlewniaSealedLandUse(0.05 * k));
        files::WriteProjectFile(
            project, {examplesDir + QStringLiteral("/zlewnia.kwp"), scs, examplesDir + QStringLiteral("/zlewnia.kwx")});
        dialogs.answers.push_back(project);
    }
    TFormatkaOkno::Options options;
    options.messages = &messages;
    options.dialogs = &dialogs;
    options.decimalSeparator = comma;
    TFormatkaOkno main(options);
    main.show();
    main.ImagePowitanieClick();
    window::UiOf(main).MenuPlikOtworzProjekt->trigger();
    main.MenuObliczeniaWariantyClick();
    window::VariantsWindow* v = main.variantsWindow();
    v->move(100, 40);
    for (int k = 1; k < variants; ++k)
        v->AddButton()->click();
    v->VariantList()->item(0, 0)->setText(QStringLiteral("stan obecny"));
    v->SeedEdit()->setText(QStringLiteral("20261211"));
    v->ComputeButton()->click();
    QElapsedTimer waited;
    waited.start();
    while (v->Running() && waited.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 50);
    for (const auto& m : messages.log)
        std::fprintf(stderr, "message: %s\n", m.text.toUtf8().constData());
    QTimer::singleShot(1500, &app, [&] {
        v->grab().save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    return app.exec();
}
