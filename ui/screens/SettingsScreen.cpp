/*
 * Opens one form for each settings page, filled from the settings store, and writes it back when
 * the form's done callback runs. Each open method hands openForm its matching save method, and
 * that method reads the items by position, so the order of adding items in one must match the
 * indexes in the other. Every save that is not refused ends in saveAndNotify, which closes the
 * form first; the items must therefore be read before it is called. Only the account page can
 * refuse its input or send the settings on through the engine.
 */
#include "ui/screens/SettingsScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "data/store/BookmarkTable.h"
#include "platform/core/MethodCallback.h"
#include "platform/core/Utf8.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Vector.h"

#include <cctype>
#include <iterator>
#include <string>
#include "platform/graphics/Fonts.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/MainController.h"
#include "ui/screens/SettingsMenu.h"

namespace {

// The settings the pages write, with the registry value name and sync flag each entry is made
// with, so that a write never depends on the entry having been loaded first.
struct SettingKey {
    int32_t id;
    const char16_t* key;
    uint8_t sync;
};

constexpr SettingKey Keys[] = {
    {0, u"10", 0},   {1, u"20", 0},   {2, u"21", 0},   {7, u"30", 0},   {8, u"350", 1},
    {12, u"401", 1}, {18, u"110", 1}, {19, u"210", 1}, {20, u"170", 1}, {21, u"160", 1},
    {22, u"200", 1}, {25, u"240", 1}, {26, u"250", 1}, {27, u"260", 1}, {28, u"270", 1},
    {33, u"330", 1}, {34, u"360", 1}, {35, u"370", 1}, {37, u"390", 1}, {44, u"480", 1},
    {45, u"490", 1}, {46, u"500", 1}, {47, u"510", 1}, {49, u"514", 1}, {50, u"515", 1},
    {51, u"516", 1}, {54, u"542", 1}, {55, u"131", 1}, {56, u"141", 1},
};

// Searches by id: 27 gives the value name "260" and sync flag 1. A newly written setting needs its
// row in Keys first, since an id without one would be written under the first row's name, "10",
// over the user name.
const SettingKey& keyOf(int32_t id) {
    for (const SettingKey& key : Keys) {
        if (key.id == id) return key;
    }
    return Keys[0];  // never reached: every written id is listed
}

void writeBool(SettingsStore& store, int32_t id, bool value) {
    store.setBool(id, value, keyOf(id).key, keyOf(id).sync);
}
void writeInt(SettingsStore& store, int32_t id, int32_t value) {
    store.setInt(id, value, keyOf(id).key, keyOf(id).sync);
}
void writeString(SettingsStore& store, int32_t id, const String& value) {
    store.setString(id, value, keyOf(id).key, keyOf(id).sync);
}

// Settings by id.
constexpr int32_t SettingUserName = 0;
constexpr int32_t SettingPassword = 1;
constexpr int32_t SettingEmail = 2;
// While this is true, saveAccount does the full save even for an unchanged e-mail address; the
// full save clears it.
constexpr int32_t SettingAccountChanged = 7;
constexpr int32_t SettingAccountFlag = 8;
constexpr int32_t SettingOpenLinks = 12;
// First of five consecutive ids, 18 to 22, which the Display page reaches by adding 0 to 4. All
// five need a row in Keys.
constexpr int32_t SettingWrapText = 18;
constexpr int32_t SettingThumbsAuto = 25;
constexpr int32_t SettingThumbSize = 26;
constexpr int32_t SettingRefreshMinutes = 27;
constexpr int32_t SettingArticlesPerFeed = 28;
constexpr int32_t SettingRefreshAtStart = 33;
constexpr int32_t SettingArticlesStored = 34;
constexpr int32_t SettingHistoryStored = 35;
constexpr int32_t SettingImageKilobytes = 37;
constexpr int32_t SettingDeliciousUser = 44;
constexpr int32_t SettingDeliciousPassword = 45;
constexpr int32_t SettingDeliciousPrivate = 46;
constexpr int32_t SettingDeliciousConfirm = 47;
constexpr int32_t SettingTwitterUser = 49;
constexpr int32_t SettingTwitterPassword = 50;
constexpr int32_t SettingTwitterConfirm = 51;
constexpr int32_t SettingCustomisedFeeds = 54;
constexpr int32_t SettingFontFace = 55;
constexpr int32_t SettingFontSize = 56;

// Applies to intervals other than 0, which saveDownload lets through.
constexpr int32_t MinimumRefreshMinutes = 40;
constexpr int32_t MinimumImageKilobytes = 50;

// The Display page's five check boxes, settings 18 to 22 in order.
constexpr int32_t DisplayCheckLabels[] = {2175, 2188, 2185, 2184, 2187};

// Thumbnail sizes in pixels (0: the screen's width) and their labels.
constexpr int32_t ThumbSizes[] = {0, 250, 200, 180, 150, 128, 100, 80, 64, 32, 16};
// Labels run in step with ThumbSizes: 2193 belongs to 0, 2194 to 250 and 2203 to 16. A size
// inserted in the middle would shift the labels of those after it.
constexpr int32_t ThumbSizeLabelFirst = 2193;

String decimal(int32_t value) {
    StringBuffer text;
    text.append(value);
    return text.toString();
}

// What the account page shows for the password: one mask character per character, so the
// secret itself never reaches a control.
String masked(const String& secret) {
    StringBuffer text(secret.length() + 1);
    for (int i = 0; i < secret.length(); ++i) text.append(u'*');
    return text.toString();
}

std::string lowerUtf8(const String& text) {
    std::string bytes = toUtf8(text);
    // Lowers one byte at a time, through unsigned char because tolower is undefined for negative
    // values other than EOF. In the C locale only ASCII letters change, so names differing in the
    // case of other letters still compare as different.
    for (char& c : bytes) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return bytes;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_settings has to be declared
// before m_refreshMinutes, which is read through it.
SettingsScreen::SettingsScreen(MainController& root)
    : FormHost(&root), m_root(root), m_settings(settings()),
      m_refreshMinutes(m_settings.getInt(SettingRefreshMinutes)) {}

SettingsScreen::~SettingsScreen() {
    // The open form's face choice points at the change callback: the form goes first.
    m_form.reset();
}

void SettingsScreen::showMenu() {
    // Made on first use and then kept; showing it again refills its entries.
    if (!m_menu) m_menu = std::make_unique<SettingsMenu>(*this);
    // Never two entries of the menu on the stack.
    if (m_menu->isShown()) m_menu->dismiss();
    m_menu->show();
}

void SettingsScreen::handleCommand(int32_t command) {
    switch (command) {
    case CommandAccount:
        openAccount();
        break;
    case CommandDisplay:
        openDisplay();
        break;
    case CommandScreenFont:
        openScreenFont();
        break;
    case CommandImages:
        openImages();
        break;
    case CommandDownload:
        openDownload();
        break;
    case CommandCache:
        openCache();
        break;
    case CommandDelicious:
        openDelicious();
        break;
    case CommandTwitter:
        openTwitter();
        break;
    case CommandToggleOffline:
        // SettingsMenu handles this command itself, so this branch serves a toggle that reaches
        // the screen another way.
        m_root.engine().setOffline(!m_root.engine().isOffline());
        break;
    default:
        FormHost::handleCommand(command);
        break;
    }
}

// Each call allocates a new callback for openForm. It holds this screen's address and so must not
// run after the screen is gone.
Callback* SettingsScreen::doneCallback(void (SettingsScreen::*save)()) {
    return new MethodCallback<SettingsScreen>(this, save);
}

// Gives the position of the chosen option, or 0 without a form or item. The Download and Cache
// pages also read their number items through it, where the same field holds the number.
int32_t SettingsScreen::itemSelection(int32_t index) const {
    const FormItem* item = m_form ? m_form->item(index) : nullptr;
    return item ? item->selectedIndex : 0;
}

// Gives the value attached to the chosen option instead of its position: for the third thumbnail
// size this is 200, where itemSelection gives 2.
int32_t SettingsScreen::itemValue(int32_t index) const {
    const FormItem* item = m_form ? m_form->item(index) : nullptr;
    return item ? item->selectedValue() : 0;
}

// ---- the pages ----

void SettingsScreen::openAccount() {
    Form* form = openForm(2267, 0, doneCallback(&SettingsScreen::saveAccount), nullptr);
    const String name = m_settings.getString(SettingUserName);
    const String password = masked(m_settings.getString(SettingPassword));
    const String email = m_settings.getString(SettingEmail);
    // Name and password are only shown. saveAccount takes both from the store, so the mask can
    // never be saved as the password; the e-mail address, item 2, is the only text read back.
    form->addText(FormItemType::ReadOnlyMultiLine, 2158, &name, 0);
    form->addText(FormItemType::ReadOnlyMultiLine, 2159, &password, 0);
    form->addText(FormItemType::Text, 2160, &email, 0);
    show();
}

void SettingsScreen::openDisplay() {
    Form* form = openForm(2269, 0, doneCallback(&SettingsScreen::saveDisplay), nullptr);
    int32_t links = form->addChoice(2224);
    // The setting stores the option's position, 0 for label 2225 up to 2 for 2227, so reordering
    // the labels would change what a stored value means.
    for (int32_t label = 2225; label <= 2227; ++label) {
        form->item(links)->addOption(String(label, true));
    }
    form->item(links)->setSelectedIndex(m_settings.getInt(SettingOpenLinks));
    for (int32_t i = 0; i < 5; ++i) {
        // One index pairs label and setting: i = 2 shows label 2185 for setting 20. The choice is
        // item 0, so saveDisplay finds this box at item 1 + i.
        form->addCheckBox(DisplayCheckLabels[i], m_settings.getBool(SettingWrapText + i));
    }
    show();
}

void SettingsScreen::openScreenFont() {
    Form* form = openForm(2712, 0, doneCallback(&SettingsScreen::saveScreenFont), nullptr);
    // The face in use is the installed family the setting resolves to (the phone's face names
    // map to another family here); family names match without regard to case.
    const std::string currentFace = lowerUtf8(resolvedFontFace(m_settings.getString(SettingFontFace)));
    int32_t faceIndex = form->addChoice(2713);
    FormItem* faces = form->item(faceIndex);
    StringVector names;
    listFontFaces(names);
    for (int i = 0; i < names.count(); ++i) {
        faces->addOption(names.get(i));
        // Without a match the item's own initial selection stands, and the sizes below are listed
        // for that face.
        if (lowerUtf8(names.get(i)) == currentFace) faces->setSelectedIndex(i);
    }
    // Must directly follow the face choice: onFontFaceChanged looks for the sizes at faceIndex +
    // 1, and saveScreenFont reads the two as items 0 and 1.
    int32_t sizeIndex = form->addChoice(2714);
    fillFontSizes(sizeIndex, faces->selectedText(), m_settings.getInt(SettingFontSize));
    // The item gets only a bare pointer, so this member keeps the callback alive for the form. The
    // assignment frees the one made for an earlier opening.
    m_faceChanged = std::make_unique<MethodCallback<SettingsScreen, int32_t>>(
        this, &SettingsScreen::onFontFaceChanged, faceIndex);
    // Connected last, so that filling the options cannot start a refill of the sizes.
    faces->changeCallback = m_faceChanged.get();
    show();
}

void SettingsScreen::openImages() {
    Form* form = openForm(2253, 0, doneCallback(&SettingsScreen::saveImages), nullptr);
    form->addCheckBox(2191, m_settings.getBool(SettingThumbsAuto));
    int32_t sizes = form->addChoice(2192);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(ThumbSizes)); ++i) {
        form->item(sizes)->addOption(String(ThumbSizeLabelFirst + i, true), ThumbSizes[i]);
    }
    // The setting holds pixels, not a position, so the option is found by value: 128 selects the
    // sixth.
    form->item(sizes)->selectByValue(m_settings.getInt(SettingThumbSize));
    show();
}

void SettingsScreen::openDownload() {
    Form* form = openForm(2270, 0, doneCallback(&SettingsScreen::saveDownload), nullptr);
    form->addNumber(2206, m_settings.getInt(SettingRefreshMinutes));
    form->addNumber(2207, m_settings.getInt(SettingArticlesPerFeed));
    form->addCheckBox(2219, m_settings.getBool(SettingRefreshAtStart));
    show();
}

void SettingsScreen::openCache() {
    Form* form = openForm(2271, 0, doneCallback(&SettingsScreen::saveCache), nullptr);
    form->addNumber(2204, m_settings.getInt(SettingArticlesStored));
    form->addNumber(2205, m_settings.getInt(SettingHistoryStored));
    form->addNumber(2215, m_settings.getInt(SettingImageKilobytes));
    show();
}

void SettingsScreen::openDelicious() {
    Form* form = openForm(2370, 0, doneCallback(&SettingsScreen::saveDelicious), nullptr);
    const String user = m_settings.getString(SettingDeliciousUser);
    const String password = m_settings.getString(SettingDeliciousPassword);
    form->addText(FormItemType::Text, 2366, &user, 0);
    form->addText(FormItemType::Password, 2367, &password, 0);
    form->addCheckBox(2368, m_settings.getBool(SettingDeliciousPrivate));
    form->addCheckBox(2369, m_settings.getBool(SettingDeliciousConfirm));
    show();
}

void SettingsScreen::openTwitter() {
    Form* form = openForm(2381, 0, doneCallback(&SettingsScreen::saveTwitter), nullptr);
    const String user = m_settings.getString(SettingTwitterUser);
    const String password = m_settings.getString(SettingTwitterPassword);
    form->addText(FormItemType::Text, 2378, &user, 0);
    form->addText(FormItemType::Password, 2379, &password, 0);
    form->addCheckBox(2380, m_settings.getBool(SettingTwitterConfirm));
    show();
}

// ---- font sizes ----

void SettingsScreen::fillFontSizes(int32_t index, const String& face, int32_t currentSize) {
    FormItem* item = m_form ? m_form->item(index) : nullptr;
    if (!item) return;
    item->clearOptions();
    // The old position may lie beyond the new face's list, so selection starts again at the first
    // option and moves only if the current size is found.
    item->setSelectedIndex(0);
    IntVector sizes;
    listFontSizes(sizes, face);
    for (int i = 0; i < sizes.count(); ++i) {
        item->addOption(decimal(sizes.get(i)), sizes.get(i));
        // With sizes 8, 10 and 12, a current size of 10 selects position 1, while 11 matches
        // nothing and leaves position 0.
        if (sizes.get(i) == currentSize) item->setSelectedIndex(i);
    }
}

void SettingsScreen::onFontFaceChanged(int32_t faceIndex) {
    const FormItem* faces = m_form ? m_form->item(faceIndex) : nullptr;
    if (!faces) return;
    const int32_t sizeIndex = faceIndex + 1;
    // The chosen size is read as an argument, before fillFontSizes clears the options, so it
    // carries over to the new face if that face has it.
    fillFontSizes(sizeIndex, faces->selectedText(), itemValue(sizeIndex));
    m_form->refreshItem(sizeIndex);
}

// ---- saving ----

void SettingsScreen::saveAccount() {
    const String name = m_settings.getString(SettingUserName);
    const String password = m_settings.getString(SettingPassword);
    const String email = getItemText(2);
    // Cleared ahead of the checks, so a refused page clears it too.
    writeBool(m_settings, SettingAccountFlag, false);
    // A refused page stays open for correction.
    if (name.isEmpty() || password.isEmpty()) {
        showError(String(2113, true));
        return;
    }
    if (!email.isEmail()) {
        showError(String(2114, true));
        return;
    }
    // Nothing about the account has changed, so the defaults are not restored and nothing is sent;
    // the page still closes and the store is saved.
    if (email == m_settings.getString(SettingEmail) && !m_settings.getBool(SettingAccountChanged)) {
        saveAndNotify(false);
        return;
    }
    writeString(m_settings, SettingUserName, name);
    writeString(m_settings, SettingPassword, password);
    writeString(m_settings, SettingEmail, email);
    // With this cleared, saving the same address again takes the short way above.
    writeBool(m_settings, SettingAccountChanged, false);
    // The engine puts every setting but the account's back to its default at once.
    m_root.engine().post(TaskReset);
    saveAndNotify(true);
}

void SettingsScreen::saveDisplay() {
    writeInt(m_settings, SettingOpenLinks, itemSelection(0));
    for (int32_t i = 0; i < 5; ++i) {
        writeBool(m_settings, SettingWrapText + i, getItemInt(1 + i) != 0);
    }
    saveAndNotify(false);
}

void SettingsScreen::saveScreenFont() {
    const FormItem* faces = m_form ? m_form->item(0) : nullptr;
    const FormItem* sizes = m_form ? m_form->item(1) : nullptr;
    // Without installed faces or sizes there is nothing to choose: the stored font stays.
    if (faces && faces->optionCount() > 0) {
        writeString(m_settings, SettingFontFace, faces->selectedText());
    }
    if (sizes && sizes->optionCount() > 0) {
        // Stores the size itself, not its position in the list, which differs from face to face.
        writeInt(m_settings, SettingFontSize, sizes->selectedValue());
    }
    saveAndNotify(false);
}

void SettingsScreen::saveImages() {
    writeBool(m_settings, SettingThumbsAuto, getItemInt(0) != 0);
    writeInt(m_settings, SettingThumbSize, itemValue(1));
    saveAndNotify(false);
}

void SettingsScreen::saveDownload() {
    int32_t minutes = itemSelection(0);
    // Zero stays zero, while other values below the minimum are raised: 15 becomes 40 and 60 stays
    // 60.
    if (minutes != 0 && minutes < MinimumRefreshMinutes) minutes = MinimumRefreshMinutes;
    writeInt(m_settings, SettingRefreshMinutes, minutes);
    // Keeps the screen's copy equal to the value stored, after any raising.
    m_refreshMinutes = minutes;
    writeInt(m_settings, SettingArticlesPerFeed, itemSelection(1));
    writeBool(m_settings, SettingRefreshAtStart, getItemInt(2) != 0);
    saveAndNotify(false);
}

void SettingsScreen::saveCache() {
    writeInt(m_settings, SettingArticlesStored, itemSelection(0));
    writeInt(m_settings, SettingHistoryStored, itemSelection(1));
    int32_t kilobytes = itemSelection(2);
    // Zero is no exception here, unlike the refresh interval: 0 and 30 both become 50.
    if (kilobytes < MinimumImageKilobytes) kilobytes = MinimumImageKilobytes;
    writeInt(m_settings, SettingImageKilobytes, kilobytes);
    saveAndNotify(false);
}

void SettingsScreen::saveDelicious() {
    writeString(m_settings, SettingDeliciousUser, getItemText(0));
    writeString(m_settings, SettingDeliciousPassword, getItemText(1));
    writeBool(m_settings, SettingDeliciousPrivate, getItemInt(2) != 0);
    writeBool(m_settings, SettingDeliciousConfirm, getItemInt(3) != 0);
    saveAndNotify(false);
}

void SettingsScreen::saveTwitter() {
    writeString(m_settings, SettingTwitterUser, getItemText(0));
    writeString(m_settings, SettingTwitterPassword, getItemText(1));
    writeBool(m_settings, SettingTwitterConfirm, getItemInt(2) != 0);
    saveAndNotify(false);
}

void SettingsScreen::saveAndNotify(bool withServer) {
    // The form's items are out of reach from here on, so callers have already copied them into the
    // store.
    closeForm();
    m_settings.save();
    if (!withServer) return;
    BookmarkTable* folders = m_root.engine().directory();
    // Without a directory, or with an empty one, nothing is sent; the settings have already been
    // saved.
    if (folders == nullptr || folders->nodeCount() == 0) return;
    // Written before serialize, so that the text sent carries the current count.
    writeInt(m_settings, SettingCustomisedFeeds, folders->countCustomisedFeeds());
    StringBuffer text;
    m_settings.serialize(text);
    // The feed options go into the same buffer as the settings, so one task carries both.
    folders->writeFeedOptions(text);
    m_root.engine().post(TaskRequestDefaults, 0, 0, text.toString());
}
