// TProgramTab: the "Program" tab - identity, links, the web version and
// the update link, the choice of the visual style.

#include "app/FormProgramTab.h"

#include "app/ShellSettings.h"
#include "base/Language.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Deployment data: the program's web page and the maker's web site.
const QString kWebPageUrl = QStringLiteral("https://www.rezodiz.cz/rovav/");
const QString kMakerUrl = QStringLiteral("https://www.rezodiz.cz/");
// QT_TRANSLATE_NOOP only marks the text for extraction; it is translated when it is used, under
// the same "TProgramTab" context.
const char *const kUpdateLinkTarget = QT_TRANSLATE_NOOP("TProgramTab", "Aktualizovat program");

QString LinkHtml(const QString &AHref, const QString &AText)
{
    // Both the target and the text are HTML-escaped, so an ampersand or quote in either cannot
    // break the anchor markup.
    return QStringLiteral("<a href=\"%1\" style=\"text-decoration:underline;\">%2</a>")
        .arg(AHref.toHtmlEscaped(), AText.toHtmlEscaped());
}

QLabel *LinkLabel(const QString &AHref, const QString &AText, QWidget *AParent)
{
    auto *l = new QLabel(LinkHtml(AHref, AText), AParent);
    l->setTextFormat(Qt::RichText);
    // With mouse link interaction on and external opening left off, the label emits linkActivated
    // and linkHovered instead of opening anything itself; the connections below decide what
    // happens.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QPixmap DrawLogo(int ASize)
{
    // Sizes the pixmap in device pixels and tags it with the ratio, so it paints sharply at ASize
    // logical pixels; for example, ASize 48 at ratio 2 gives 96×96 device pixels.
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(QSize(ASize, ASize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The face is inset by one pixel on each side so its antialiased edge is not cut off at the
    // pixmap border.
    const QRectF r(1, 1, ASize - 2, ASize - 2);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x1E6FD9));
    g.setColorAt(1, QColor(0x0B3A78));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The corner radius is 18% of the size, so the rounding keeps its shape at any logo size.
    p.drawRoundedRect(r, ASize * 0.18, ASize * 0.18);
    // A meter dial: arc, scale marks and the needle.
    const QPointF c(ASize * 0.5, ASize * 0.62);
    // The dial centre sits at 62% of the height rather than the middle, which leaves room above it
    // for the arc of radius 34%.
    const qreal rad = ASize * 0.34;
    // The stroke widths scale with the size but never drop below 1.5 pixels, so small logos still
    // show the dial.
    p.setPen(QPen(Qt::white, qMax(1.5, ASize * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree: the arc starts at 20° and spans 140°, an open
    // dial above the centre.
    p.drawArc(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), 20 * 16, 140 * 16);
    p.setPen(QPen(QColor(0xFFC233), qMax(1.5, ASize * 0.06), Qt::SolidLine, Qt::RoundCap));
    // The needle runs from the centre up and to the right.
    p.drawLine(c, c + QPointF(rad * 0.55, -rad * 0.72));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, ASize * 0.06, ASize * 0.06);
    return pm;
}

} // namespace

TProgramTab::TProgramTab(QObject *AEventFilter, QWidget *AParent)
    : QWidget(AParent)
{
    QWidget *sheet = this;
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    FLogo = new QLabel(sheet);
    FLogo->setObjectName(QStringLiteral("ImageLogo"));
    FLogo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    FLogo->installEventFilter(AEventFilter);
    head->addWidget(FLogo, 0, Qt::AlignTop);
    auto *idCol = new QVBoxLayout;
    idCol->setSpacing(2);
    // The program name is a fixed string and is not passed through tr().
    FProgramName = new QLabel(QStringLiteral("ROVAV"), sheet);
    FProgramName->setObjectName(QStringLiteral("LabelName"));
    QFont f = FProgramName->font();
    f.setBold(true);
    f.setPixelSize(16);
    FProgramName->setFont(f);
    FProgramName->installEventFilter(AEventFilter);
    FVersion = new QLabel(sheet);
    FVersion->setObjectName(QStringLiteral("LabelVersion"));
    // The font is reused, so the version is bold like the name, only smaller at 13 pixels.
    f.setPixelSize(13);
    FVersion->setFont(f);
    FDescription = new QLabel(tr("Prohlížeč dat elektroměru DUR207"), sheet);
    FDescription->setObjectName(QStringLiteral("LabelDescription"));
    QFont fd = FDescription->font();
    fd.setBold(true);
    FDescription->setFont(fd);
    idCol->addWidget(FProgramName);
    idCol->addWidget(FVersion);
    idCol->addWidget(FDescription);
    head->addLayout(idCol);
    head->addStretch(1);
    outer->addLayout(head);
    outer->addSpacing(14);

    auto *links = new QGridLayout;
    links->setHorizontalSpacing(10);
    links->addWidget(new QLabel(tr("Webová stránka:"), sheet), 0, 0);
    QLabel *web = LinkLabel(kWebPageUrl, kWebPageUrl, sheet);
    web->setObjectName(QStringLiteral("LinkWeb"));
    links->addWidget(web, 0, 1);
    links->addWidget(new QLabel(tr("Verze na webu:"), sheet), 1, 0);
    FWebVersion = new QLabel(sheet);
    FWebVersion->setObjectName(QStringLiteral("LabelWebVersion"));
    QFont fb = FWebVersion->font();
    fb.setBold(true);
    FWebVersion->setFont(fb);
    auto *webVersionRow = new QHBoxLayout;
    webVersionRow->addWidget(FWebVersion);
    // "update:" is not a web address, and this label is left out of the URL-opening loop below.
    // Only its hover is connected here; whoever holds UpdateLink() handles its activation.
    FUpdateLink = LinkLabel(QStringLiteral("update:"), tr("aktualizovat..."), sheet);
    FUpdateLink->setObjectName(QStringLiteral("LinkUpdate"));
    webVersionRow->addWidget(FUpdateLink);
    webVersionRow->addStretch(1);
    links->addLayout(webVersionRow, 1, 1);
    links->addWidget(new QLabel(tr("Výrobce programu:"), sheet), 2, 0);
    QLabel *maker = LinkLabel(kMakerUrl, QStringLiteral("REZODIZ"), sheet);
    maker->setObjectName(QStringLiteral("LinkMaker"));
    links->addWidget(maker, 2, 1);
    links->setColumnStretch(2, 1);
    outer->addLayout(links);
    outer->addSpacing(14);

    // Only the web page and maker links open in the desktop's browser, and their hover text is
    // passed on unchanged.
    for (QLabel *l : {web, maker}) {
        connect(l, &QLabel::linkActivated, this, [](const QString &AUrl) { QDesktopServices::openUrl(QUrl(AUrl)); });
        connect(l, &QLabel::linkHovered, this, &TProgramTab::LinkHovered);
    }
    connect(FUpdateLink, &QLabel::linkHovered, this, [this](const QString &ALink) {
        // Qt sends an empty link when the mouse leaves, and that empty text is passed on so the
        // status bar clears. Otherwise the translated update hint is shown instead of the raw
        // "update:" target.
        emit LinkHovered(ALink.isEmpty() ? QString()
                                         : QCoreApplication::translate("TProgramTab", kUpdateLinkTarget));
    });

    auto *group = new QGroupBox(tr("Styl zobrazení"), sheet);
    group->setObjectName(QStringLiteral("GroupTheme"));
    auto *themes = new QGridLayout(group);
    FRadioLight = new QRadioButton(tr("Světlý"), group);
    FRadioLight->setObjectName(QStringLiteral("RBLight"));
    FRadioDark = new QRadioButton(tr("Tmavý"), group);
    FRadioDark->setObjectName(QStringLiteral("RBDark"));
    FComboLight = new QComboBox(group);
    FComboLight->setObjectName(QStringLiteral("CBLightTheme"));
    FComboDark = new QComboBox(group);
    FComboDark->setObjectName(QStringLiteral("CBDarkTheme"));
    FComboLight->addItems(LightThemeNames());
    FComboDark->addItems(DarkThemeNames());
    for (QComboBox *c : {FComboLight, FComboDark}) {
        c->setMaxVisibleItems(16);
        c->setMinimumWidth(200);
    }
    // Presets the default light and dark themes by searching the same name lists that filled the
    // combos.
    FComboLight->setCurrentIndex(FindThemeName(LightThemeNames(), QStringLiteral("Windows10")));
    FComboDark->setCurrentIndex(FindThemeName(DarkThemeNames(), QStringLiteral("Windows10 SlateGray")));
    FRadioLight->setChecked(true);
    themes->addWidget(FRadioLight, 0, 0);
    themes->addWidget(FComboLight, 0, 1);
    themes->addWidget(FRadioDark, 1, 0);
    themes->addWidget(FComboDark, 1, 1);
    themes->setColumnStretch(2, 1);
    // The Maximum horizontal policy keeps the group only as wide as its contents instead of
    // stretching across the tab.
    group->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    outer->addWidget(group, 0, Qt::AlignLeft);

    // Language names are written in their own language, so each can be
    // found whichever is running.
    auto *langGroup = new QGroupBox(tr("Jazyk"), sheet);
    langGroup->setObjectName(QStringLiteral("GroupLanguage"));
    auto *langRow = new QHBoxLayout(langGroup);
    FComboLanguage = new QComboBox(langGroup);
    FComboLanguage->setObjectName(QStringLiteral("CBLanguage"));
    FComboLanguage->addItem(QStringLiteral("Čeština"), UiLanguageCode(TUiLanguage::Czech));
    FComboLanguage->addItem(QStringLiteral("English"), UiLanguageCode(TUiLanguage::English));
    // Index 1 is English because the items are added Czech first, then English.
    FComboLanguage->setCurrentIndex(CurrentUiLanguage() == TUiLanguage::English ? 1 : 0);
    langRow->addWidget(FComboLanguage);
    FLanguageNote = new QLabel(tr("Jazyk se změní při příštím spuštění programu."), langGroup);
    FLanguageNote->setObjectName(QStringLiteral("LabelLanguageNote"));
    // The note stays hidden until ShowLanguageNote finds that the pick differs from the running
    // language.
    FLanguageNote->setVisible(false);
    langRow->addWidget(FLanguageNote);
    langGroup->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    outer->addWidget(langGroup, 0, Qt::AlignLeft);
    outer->addStretch(1);
    // activated fires only on a user pick, not on the setCurrentIndex in SetLanguageChoice, so
    // only a real pick or SetLanguageChoice itself changes the stored choice.
    connect(FComboLanguage, &QComboBox::activated, this, [this](int AIndex) {
        FLanguageChoice = FComboLanguage->itemData(AIndex).toString();
        ShowLanguageNote();
    });

    connect(FRadioLight, &QRadioButton::clicked, this, &TProgramTab::ThemeClicked);
    connect(FRadioDark, &QRadioButton::clicked, this, &TProgramTab::ThemeClicked);
    // These connections come after the defaults are set at construction, so building the tab emits
    // no ThemeChosen. Any later index change, including one made from code, emits it with the
    // matching dark flag.
    connect(FComboLight, &QComboBox::currentIndexChanged, this, [this] { emit ThemeChosen(false); });
    connect(FComboDark, &QComboBox::currentIndexChanged, this, [this] { emit ThemeChosen(true); });
}

void TProgramTab::SetLanguageChoice(const QString &ACode)
{
    FLanguageChoice = ACode;
    // Without a choice the running language is the system's.
    TUiLanguage shown = CurrentUiLanguage();
    // shown is preset to the running language before the call, so the list falls back to it when
    // the code names no language.
    UiLanguageFromCode(ACode, shown);
    // Looks up the item by the same code stored as item data when the Czech and English items were
    // added.
    FComboLanguage->setCurrentIndex(FComboLanguage->findData(UiLanguageCode(shown)));
    ShowLanguageNote();
}

void TProgramTab::ShowLanguageNote()
{
    TUiLanguage picked;
    // The note shows only when the selected item's code parses and names a language other than the
    // running one. For example, running Czech with English picked shows it; picking Czech again
    // hides it.
    const bool differs =
        UiLanguageFromCode(FComboLanguage->currentData().toString(), picked) && picked != CurrentUiLanguage();
    FLanguageNote->setVisible(differs);
}

void TProgramTab::ResizeLogo()
{
    // Square, from the top of the name to the bottom of the description.
    const int h = qMax(32, FDescription->geometry().bottom() - FProgramName->geometry().top() + 1);
    // The pixmap height is in device pixels, so it is compared with h times its ratio. The logo is
    // redrawn only when the size changes or none has been drawn yet.
    if (FLogo->pixmap().height() != h * FLogo->pixmap().devicePixelRatio() || FLogo->pixmap().isNull()) {
        FLogo->setFixedSize(h, h);
        FLogo->setPixmap(DrawLogo(h));
    }
}
