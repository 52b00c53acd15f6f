/*
 * Shows the meter's identity and storage state in read-only fields, with a warning label above
 * them and a product-page link and a drawn picture of the meter beside them. RefreshValues asks
 * for the factory configuration and the storage info only while the page is active. The two read
 * handlers let the base class see each reply first, then fill the fields once ValidResponse
 * accepts it. The incompatibility label also acts as the flag that limits its message box to one
 * per connection, and ClearValues resets that flag by hiding the label. Clicks on the link label
 * reach eventFilter, which opens the label's text as a URL.
 */
#include "pages/FormPageInfo.h"

#include "meter/DUR207Texts.h"
#include "pages/LiveTexts.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Marked with QT_TRANSLATE_NOOP under the TPageInfoForm context so that tr() can find the
// translation where the text is used. The same text fills the warning label and the posted error
// message.
const char *const kTextIncompatible = QT_TRANSLATE_NOOP(
    "TPageInfoForm",
    "Pozor, elektroměr má vyšší verzi FirmWare (protokolu) než podporuje tento program - některé údaje se "
    "nemusí načíst správně! Aktualizujte program!");

// A front view of the meter: a DIN-rail housing with its display, keys and
// terminal cover, drawn to scale of the widget.
class TMeterPicture : public QWidget
{
public:
    // The minimum size sets a lower bound on how small the scaled drawing can become.
    explicit TMeterPicture(QWidget *AParent) : QWidget(AParent)
    {
        setObjectName(QStringLiteral("ImageDUR207"));
        setMinimumSize(180, 230);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keep the proportions of the housing (width : height = 0.75).
        const qreal h = std::min<qreal>(height() - 4, (width() - 4) / 0.75);
        // Example: a 300 x 600 widget gives h = min(596, 296 / 0.75 ≈ 394.7) ≈ 394.7 and w = 296.
        // The width is the limit here, and the drawing is centred vertically with equal margins.
        const qreal w = h * 0.75;
        p.translate((width() - w) / 2, (height() - h) / 2);
        // From here on every coordinate is in a 300 x 400 logical box, so the shapes below keep
        // their layout at any widget size.
        p.scale(w / 300.0, h / 400.0);

        // Housing with its DIN-rail shoulders.
        p.setPen(QPen(QColor(0x70, 0x74, 0x78), 3));
        p.setBrush(QColor(0xE8, 0xEA, 0xEC));
        p.drawRoundedRect(QRectF(40, 10, 220, 380), 14, 14);
        p.setBrush(QColor(0xD4, 0xD7, 0xDA));
        p.drawRoundedRect(QRectF(10, 70, 280, 260), 10, 10);
        p.setBrush(QColor(0xF4, 0xF5, 0xF6));
        p.drawRoundedRect(QRectF(40, 80, 220, 240), 8, 8);

        // Terminal rows top and bottom.
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
        // There are six terminals per row, 32 units apart from x 58. The last one ends at 58 + 5 *
        // 32 + 24 = 242, inside the housing's 40..260 span.
        for (int i = 0; i < 6; ++i) {
            const qreal x = 58 + i * 32;
            // Each x draws one terminal in the top row and one in the bottom row.
            for (qreal y : {22.0, 348.0}) {
                p.setBrush(QColor(0x9A, 0x9E, 0xA2));
                p.drawRect(QRectF(x, y, 24, 28));
                p.setBrush(QColor(0x5A, 0x5E, 0x62));
                p.drawEllipse(QPointF(x + 12, y + 14), 7, 7);
            }
        }

        // Display.
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
        p.setBrush(QColor(0x1E, 0x24, 0x2A));
        p.drawRoundedRect(QRectF(62, 100, 176, 86), 6, 6);
        p.setBrush(QColor(0x9C, 0xC9, 0x8A));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(72, 110, 156, 66));
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setBold(true);
        font.setPixelSize(30);
        p.setFont(font);
        p.setPen(QColor(0x1A, 0x2A, 0x16));
        // This is a fixed sample readout; the picture shows no live values.
        p.drawText(QRectF(72, 112, 156, 40), Qt::AlignCenter, QStringLiteral("230,1 V"));
        font.setPixelSize(16);
        p.setFont(font);
        p.drawText(QRectF(72, 148, 156, 24), Qt::AlignCenter, QStringLiteral("L1   kWh"));

        // Name, keys, pulse LED.
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        p.setFont(font);
        p.setPen(QColor(0x1F, 0x4E, 0x9E));
        p.drawText(QRectF(40, 196, 220, 34), Qt::AlignCenter, QStringLiteral("DUR207"));
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
        p.setBrush(QColor(0xC8, 0xCB, 0xCE));
        p.drawEllipse(QPointF(110, 262), 16, 16);
        p.drawEllipse(QPointF(190, 262), 16, 16);
        p.setBrush(QColor(0xE0, 0x30, 0x30));
        p.drawEllipse(QPointF(150, 298), 6, 6);
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawText(QRectF(160, 290, 90, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("imp/kWh"));
    }
};

// Formats any unsigned register value in base 10. The narrower fields passed in below widen to
// uint64_t without loss.
QString Decimal(uint64_t AValue)
{
    return QString::number(AValue);
}

} // namespace

// The left column holds the warning and the field grid, and the right column holds the link and
// the picture. Stretch 1 on the right side sends any extra width to the picture.
TPageInfoForm::TPageInfoForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageInfoForm"));

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 0);

    LIncompatible = new QLabel(tr(kTextIncompatible), this);
    LIncompatible->setObjectName(QStringLiteral("LIncompatible"));
    LIncompatible->setWordWrap(true);
    LIncompatible->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    LIncompatible->setMaximumWidth(560);
    // Stays hidden until a factory configuration reply reports an incompatible version.
    LIncompatible->hide();
    left->addWidget(LIncompatible);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    left->addLayout(grid);
    // The order of these calls is the row order in the grid, because AddField appends each pair
    // below the rows already there.
    EProductText = AddField(*grid, tr("Typ elektroměru"), "EProductText");
    EVendor = AddField(*grid, tr("Výrobce"), "EVendor");
    EProductCode = AddField(*grid, tr("Kód elektroměru"), "EProductCode");
    EVerFW = AddField(*grid, tr("Verze Firmware"), "EVerFW");
    EVerProto = AddField(*grid, tr("Verze protokolu"), "EVerProto");
    EVerHW = AddField(*grid, tr("Verze hardware"), "EVerHW");
    ESN = AddField(*grid, tr("Výrobní číslo"), "ESN");
    EUN = AddField(*grid, tr("Jmenovité napětí"), "EUN");
    EIN = AddField(*grid, tr("Jmenovitý proud"), "EIN");
    EStorageStatus = AddField(*grid, tr("Stav úložiště"), "EStorageStatus");
    EStorageSize = AddField(*grid, tr("Kapacita úložiště"), "EStorageSize");
    EStorageFree = AddField(*grid, tr("Volné místo"), "EStorageFree");
    EStorageFileCount = AddField(*grid, tr("Soubory (profily)"), "EStorageFileCount");
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    root->addSpacing(24);
    root->addLayout(right, 1);
    const QString url = QString::fromLatin1(kDUR207ProductURL);
    LDUR207URL = new QLabel(url, this);
    LDUR207URL->setObjectName(QStringLiteral("LDUR207URL"));
    // The theme's link colour: a fixed blue vanished on dark palettes.
    LDUR207URL->setForegroundRole(QPalette::Link);
    QFont linkFont = LDUR207URL->font();
    linkFont.setUnderline(true);
    LDUR207URL->setFont(linkFont);
    LDUR207URL->setCursor(Qt::PointingHandCursor);
    // Installed so that eventFilter receives the label's mouse events, because a QLabel emits no
    // click signal.
    LDUR207URL->installEventFilter(this);
    right->addWidget(LDUR207URL, 0, Qt::AlignLeft);
    right->addWidget(new TMeterPicture(this), 1);
    right->addStretch(0);
}

// Puts a caption and a read-only edit on the row after the grid's current rows, both parented to
// the form. The buddy link lets the caption's mnemonic move focus to the edit.
QLineEdit *TPageInfoForm::AddField(QGridLayout &AGrid, const QString &ACaption, const char *AName)
{
    const int row = AGrid.rowCount();
    auto *caption = new QLabel(ACaption, this);
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setReadOnly(true);
    edit->setMinimumWidth(240);
    caption->setBuddy(edit);
    AGrid.addWidget(caption, row, 0);
    AGrid.addWidget(edit, row, 1);
    return edit;
}

// Hiding the warning also re-arms its one-time message, because on_zur_read_config_factory posts
// that message only while the label is hidden.
void TPageInfoForm::ClearValues()
{
    TPageZurForm::ClearValues();
    for (QLineEdit *edit : {EProductText, EVendor, EProductCode, EVerFW, EVerProto, EVerHW, ESN, EUN, EIN,
                            EStorageStatus, EStorageSize, EStorageFree, EStorageFileCount})
        edit->clear();
    LIncompatible->hide();
}

// The base class runs first. The two reads for this page are added only while it is the active
// tab.
void TPageInfoForm::RefreshValues(TPageZurRefreshDataSet &ARefreshData)
{
    TPageZurForm::RefreshValues(ARefreshData);
    if (FPageIsActive)
        ARefreshData << refresh_config_factory << refresh_storage_info;
}

// The base handler runs before the validity check, so it sees every reply, including failed ones.
// The fields change only on a valid reply and otherwise keep their earlier text.
void TPageInfoForm::on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                               const TDUR207_config_factory &Adata, bool ACompatibleVersion)
{
    TPageZurForm::on_zur_read_config_factory(AID, AErrorCode, AErrorText, Adata, ACompatibleVersion);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    EProductText->setText(ZurProductName());
    EVendor->setText(ZurVendorName());
    EProductCode->setText(Decimal(Adata.product_spec));
    EVerFW->setText(Decimal(Adata.revision_fw));
    EVerProto->setText(Decimal(Adata.revision_proto));
    EVerHW->setText(Decimal(Adata.revision_hw));
    ESN->setText(Decimal(Adata.serial_number));
    EUN->setText(NominalVoltageText(Adata.nominal_voltage_V));
    EIN->setText(NominalCurrentText(Adata.nominal_current_mA));
    // The box once per connection: ClearValues hides the label again.
    if (!ACompatibleVersion && LIncompatible->isHidden())
        PostErrorMessage(tr(kTextIncompatible));
    // This follows the check above, so the label state tested there comes from the previous reply.
    // A later compatible reply hides the label again.
    LIncompatible->setHidden(ACompatibleVersion);
}

void TPageInfoForm::on_zur_read_storage_info(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                             const TDUR207_storage_info &Adata)
{
    // As with the factory reply, the base class sees the reply before the validity gate.
    TPageZurForm::on_zur_read_storage_info(AID, AErrorCode, AErrorText, Adata);
    if (!ValidResponse(AID, AErrorCode, AErrorText))
        return;
    EStorageStatus->setText(StorageCardStatusText(Adata.storage_status));
    EStorageSize->setText(StorageMBText(Adata.storage_size_kB));
    EStorageFree->setText(StorageMBText(Adata.storage_free_kB));
    EStorageFileCount->setText(Decimal(Adata.files_count));
}

// Any mouse button release on the link label opens its text with the desktop's URL handler and
// consumes the event. All other events go to the base filter.
bool TPageInfoForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == LDUR207URL && AEvent->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(LDUR207URL->text()));
        return true;
    }
    return TPageZurForm::eventFilter(AWatched, AEvent);
}
