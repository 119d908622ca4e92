#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <initializer_list>
#include <optional>

// What the folder picker may offer.
enum TSFDOption {
    sfdoReturnOnlyFSDirs,
    sfdoDontGoBelowDomain,
    sfdoStatusText,
    sfdoReturnFSAncestors,
    sfdoEditBox,
    sfdoValidate,
    sfdoBrowseForComputer,
    sfdoBrowseForPrinter,
    sfdoBrowseIncludeFiles,
};

// A set of TSFDOption: bit n stands for the member at position n, so {sfdoReturnOnlyFSDirs, sfdoStatusText}
// is 5.
class TSFDOptions {
public:
    constexpr TSFDOptions() = default;
    constexpr TSFDOptions(std::initializer_list<TSFDOption> members) {
        for (TSFDOption member : members)
            bits_ |= Bit(member);
    }
    static constexpr TSFDOptions fromInt(unsigned bits) {
        TSFDOptions set;
        set.bits_ = bits & ((1u << (sfdoBrowseIncludeFiles + 1)) - 1);
        return set;
    }
    constexpr unsigned toInt() const { return bits_; }
    constexpr bool contains(TSFDOption member) const { return (bits_ & Bit(member)) != 0; }
    constexpr void insert(TSFDOption member) { bits_ |= Bit(member); }
    constexpr void remove(TSFDOption member) { bits_ &= ~Bit(member); }
    constexpr bool operator==(const TSFDOptions&) const = default;

private:
    static constexpr unsigned Bit(TSFDOption member) { return 1u << unsigned(member); }
    unsigned bits_ = 0;
};

// The folder the picker starts in, named as the desktop's special folders are.
enum TSFBrowseFor {
    sfbfDesktop = 0x00,
    sfbfInternet = 0x01,
    sfbfPrograms = 0x02,
    sfbfControls = 0x03,
    sfbfPrinters = 0x04,
    sfbfPersonal = 0x05,
    sfbfFavorites = 0x06,
    sfbfStartup = 0x07,
    sfbfRecent = 0x08,
    sfbfSendto = 0x09,
    sfbfBitBucket = 0x0A,
    sfbfStartMenu = 0x0B,
    sfbfDesktopDirectory = 0x10,
    sfbfDrives = 0x11,
    sfbfNetwork = 0x12,
    sfbfNethood = 0x13,
    sfbfFonts = 0x14,
    sfbfTemplates = 0x15,
    sfbfCommonStartMenu = 0x16,
    sfbfCommonPrograms = 0x17,
    sfbfCommonStartUp = 0x18,
    sfbfCommonDesktopDirectory = 0x19,
    sfbfAppData = 0x1A,
    sfbfPrintHood = 0x1B,
    sfbfAltStartUp = 0x1D,
    sfbfCommonAltStartUp = 0x1E,
    sfbfCommonFavorites = 0x1F,
    sfbfInternetCache = 0x20,
    sfbfCookies = 0x21,
    sfbfHistory = 0x22,
};

// A modal choice of one folder, with a title and a start folder. Execute() is true when the user confirmed
// a folder, which is then in SelectedFolder exactly as chosen (a link to a folder stays the link); on cancel
// SelectedFolder keeps its previous value.
class TSelectFolderDialog final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(TSelectFolderDialog)

public:
    explicit TSelectFolderDialog(QObject* owner);

    QString SelectedFolder;
    QString Title = tr("Выберите папку:");
    TSFDOptions Options{sfdoReturnOnlyFSDirs, sfdoStatusText};
    TSFBrowseFor BrowseFor = sfbfDesktop;

    bool Execute();

    // The folder the dialog starts in for BrowseFor: the desktop's folder of that meaning when there is
    // one and it exists, otherwise the home folder.
    QString StartFolder() const;

    // Tests answer the next dialog instead of showing it: a folder confirms it, nullopt cancels.
    static void setNextChoice(std::optional<QString> choice);
    // The title of the last dialog asked for (shown or answered), for tests.
    static QString lastTitle();
};
