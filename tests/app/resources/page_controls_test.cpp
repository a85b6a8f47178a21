// The controls of the tab pages as the pages' users know them: id, kind,
// caption and whether the control is hidden or disabled when the page
// appears, written out here control by control and compared with the dialog
// templates. Labels and group boxes that code never looks up by id are
// checked by their captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resources/resources.h"
#include "app/resources/templates.h"

namespace {

using platform::ControlKind;

// Unstated: the page's description does not say (group boxes around
// disabled lists).
enum StartState { Shown, Hidden, Disabled, Unstated };

// One expected control. The id is looked up in its own page's template only, so the same number
// may stand for different controls: 1087 is a button "Open" in the Heading table and "Process" in
// the Initial one. Rows are filled by position, so a new field belongs at the end, with a default,
// or the existing rows would shift.
struct ControlRow {
    int id;
    ControlKind kind;
    // An empty string is still a check: {1235, kEdit, ""} fails if the template gives that edit
    // any text. Only a null pointer leaves the caption out of the comparison.
    const char* caption;  // nullptr: not checked (set by the page at run time)
    // One value settles two style bits. Shown expects visible and enabled, Hidden expects
    // invisible but not disabled, Disabled expects visible and disabled. A control that is hidden
    // and disabled at once cannot be written with these values. The default lets a row for an
    // ordinary control end after its caption.
    StartState start = Shown;
};

// The expectations for one dialog template. Controls are found by id and checked in full; labels
// are found by caption alone, so nothing is said of their ids, positions or start state.
struct PageTable {
    // Used only in the trace printed with a failure; it is not compared with the dialog's title.
    const char* page;
    UINT dialog;
    std::vector<ControlRow> controls;
    // Each entry must equal the whole caption of at least one static text or group box in the
    // template. How many controls carry that caption is not counted, so a text that appears
    // several times on a page needs one entry.
    std::vector<const char*> labels;  // captions of labels and group boxes without an id of their own
};

// The short names keep a control on one line of the table. kText and kGroup have a second use:
// they decide which kinds count as a label in the search at the end of the test.
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kButton = ControlKind::PushButton;
constexpr ControlKind kCheck = ControlKind::CheckBox;
constexpr ControlKind kRadio = ControlKind::RadioButton;
constexpr ControlKind kCombo = ControlKind::ComboBox;
constexpr ControlKind kList = ControlKind::ListView;
constexpr ControlKind kText = ControlKind::Static;
constexpr ControlKind kGroup = ControlKind::GroupBox;

// Builds the table on the first call and hands out the same object afterwards, so the reference
// stays valid until the program ends. The pointers in it refer to string literals, which need no
// owner.
const std::vector<PageTable>& Pages() {
    // Rows are independent and their order affects only which failure comes first. The test goes
    // from this table to the templates, so a control added to a template is covered once it has a
    // row here. Captions must match byte for byte, spelling and spaces included. Text outside
    // ASCII is written as hex escapes; such an escape swallows any hex digits that follow it, so a
    // caption going on with a digit or a letter from a to f needs its literal split there.
    static const std::vector<PageTable> pages = {
        {"Heading",
         resources::IDD_HEADING,
         {
             {1235, kEdit, ""},
             {1087, kButton, "Open"},
             {1236, kCombo, ""},
             {1237, kButton, "Process"},
             {1238, kEdit, "", Hidden},
             {1088, kButton, "Open", Hidden},
             {1267, kText, "Reffer File", Hidden},
             {1239, kList, ""},
             {1044, kGroup, "Source Files"},
             {1043, kGroup, "File List"},
             {1240, kList, "", Disabled},
             {1045, kGroup, "Reffer Files", Unstated},
             {1241, kList, "", Disabled},
             {1047, kGroup, "Paired Processing FileList", Unstated},
             {1242, kButton, "Delete One Item"},
             {1244, kButton, "Delete All Item"},
             {1243, kButton, "Delete One Item", Disabled},
             {1245, kButton, "Delete All Item", Disabled},
             {1246, kButton, "Delete One Item", Disabled},
             {1247, kButton, "Delete All Item", Disabled},
             {1248, kButton, "SaveAs"},
             {1249, kEdit, ""},
             {1250, kText, "Status:"},
             {1251, kButton, "ClearAll"},
             {1140, kCheck, nullptr},
             {1256, kText, "Base"},
             {1257, kText, "Latitude"},
             {1258, kText, "Longitude"},
             {1262, kText, "Height"},
             {1253, kEdit, ""},
             {1254, kEdit, ""},
             {1255, kEdit, ""},
             {1263, kText, "ANT1"},
             {1264, kText, "Latitude"},
             {1265, kText, "Longitude"},
             {1266, kText, "Height"},
             {1259, kEdit, ""},
             {1260, kEdit, ""},
             {1261, kEdit, ""},
             {1276, kText, "ANT2"},
             {1274, kText, "Latitude"},
             {1273, kText, "Longitude"},
             {1275, kText, "Height"},
             {1270, kEdit, ""},
             {1271, kEdit, ""},
             {1272, kEdit, ""},
             {1269, kCombo, ""},
             {1268, kCombo, ""},
             {1277, kCombo, ""},
             {1402, kEdit, ""},
             {1407, kCombo, "", Hidden},
             {1408, kCombo, "", Hidden},
             {1409, kText, "Source", Hidden},
             {1410, kText, "Ref", Hidden},
         },
         {"True Heading(/\xC2\xB0)"}},
        {"Continue",
         resources::IDD_CONTINUE,
         {
             {1, kButton, "Process"},
             {2, kButton, "Cancel"},
             {1000, kButton, "Select ASCII File"},
             {1001, kEdit, ""},
             {1271, kList, ""},
             {1273, kButton, "Delete All Item"},
             {1272, kButton, "Delete One Item"},
             {1140, kCheck, "CRCCheck"},
             {1308, kCheck, "NemaCRCCheck"},
             {1309, kCheck, "SelectAllLog"},
             {1327, kCheck, "CancelAllLog"},
             {1371, kCheck, "Other_GGA"},
             {1328, kText, "Status:"},
         },
         {"File:", "ASCII Files List", "LogType"}},
        {"RangePlot",
         resources::IDD_RANGEPLOT,
         {
             {1, kButton, "Process"},
             {1213, kRadio, "Single"},
             {1359, kRadio, "Compare"},
             {1087, kButton, "Add Source File"},
             {1088, kButton, "Add Reference File"},
             {1040, kButton, "Save"},
             {1046, kButton, "Clear"},
             {1338, kCombo, ""},
             {1233, kCombo, ""},
             {1340, kCombo, ""},
             {1341, kCombo, ""},
             {1360, kEdit, ""},
             {1361, kEdit, ""},
             {1002, kEdit, ""},
             {1003, kEdit, ""},
             {1006, kEdit, ""},
             {1308, kCheck, "Simplify"},
             {1358, ControlKind::ProgressBar, ""},
             {1369, kList, ""},
             {1013, kText, "Status:"},
         },
         {"Plot Mode", "Source File", "Reference File", "Data Type", "Board Type", "L2C Type"}},
        {"Initial",
         resources::IDD_INITIAL,
         {
             {1141, kEdit, ""},
             {1142, kButton, "Open PPS CSVFile"},
             {1169, kCombo, ""},
             {1143, kEdit, ""},
             {1144, kButton, "Open File"},
             {1123, kRadio, "ConnectSignal"},
             {1193, kRadio, "DisconnectSignal"},
             {1290, kCombo, ""},
             {1276, kCombo, ""},
             {1278, kCombo, ""},
             {1175, kEdit, ""},
             {1174, kEdit, ""},
             {1004, kEdit, ""},
             {1288, kText, nullptr},  // "RealValue" or "BasePos", by the log type
             {1287, kCombo, ""},
             {1281, kEdit, ""},
             {1282, kEdit, ""},
             {1283, kEdit, ""},
             {1298, kText, "RoverPos"},
             {1297, kCombo, ""},
             {1291, kEdit, ""},
             {1292, kEdit, ""},
             {1293, kEdit, ""},
             {1295, kText, "Latitude"},
             {1294, kText, "Longitude"},
             {1296, kText, "Height"},
             {1161, kList, ""},
             {1304, kButton, "Add"},
             {1159, kButton, "Delete One Item"},
             {1160, kButton, "Delete All Item"},
             {1158, kEdit, ""},
             {1157, kButton, "Set Save Path"},
             {1087, kButton, "Process"},
             {1308, kCheck, "Ruskell"},
             {1140, kCheck, "Copy Data Files"},
             {1162, kText, "Status:"},
         },
         {"Set PPS", "Method", "Set Reaquire", "LogType", "ProcessType", "ChipType", "OnTime", "OffTime", "Sec",
          "TestTimes", "Latitude", "Longitude", "Height", "Files List"}},
        {"INS",
         resources::IDD_INS,
         {
             {1380, kEdit, ""},
             {1378, kButton, "Open Source"},
             {1381, kEdit, ""},
             {1379, kButton, "Open Refere"},
             {1384, kEdit, ""},
             {1385, kButton, "Open Config"},
             {1382, kEdit, ""},
             {1383, kButton, "Save"},
             {1004, kButton, "Process"},
         },
         {"Ins Noise"}},
        {"Simulator",
         resources::IDD_SIMULATOR,
         {
             {1338, kCombo, ""},
             {1344, kEdit, ""},
             {1087, kButton, "OpenSmltFile"},
             {1345, kEdit, ""},
             {1088, kButton, "OpenASC\xE2\x85\xA1"},
             {1346, kEdit, ""},
             {1347, kEdit, ""},
             {1355, kText, "StartTime", Hidden},
             {1354, kEdit, "", Hidden},
             {1356, kText, "S", Hidden},
             {1349, kList, ""},
             {1350, kButton, "Delete One Item"},
             {1351, kButton, "Delete All Item"},
             {1004, kButton, "StartProcess"},
             {1140, kCheck, "Ruskell"},
             {1353, kText, "Status:"},
         },
         {"SmltType", "Set Control Paramters", "GPST_Diff(ST-RT)", "UTC_Diff(ST-RT)", "S", "Source Files List"}},
        {"Noise",
         resources::IDD_NOISE,
         {
             {1, kButton, "Process"},
             {1005, kCombo, ""},
             {1051, kCombo, ""},
             {1338, kCombo, ""},
             {1006, kCombo, ""},
             {1132, kCombo, ""},
             {1144, kCombo, ""},
             {1028, kList, ""},
             {1027, kList, ""},
             {1003, kEdit, ""},
             {1002, kEdit, ""},
             {1190, kEdit, ""},
             {1193, kEdit, ""},
             {1203, kEdit, ""},
             {1204, kEdit, ""},
             {1058, kEdit, ""},
             {1137, kEdit, ""},
             {1138, kEdit, ""},
             {1139, kEdit, ""},
             {1141, kEdit, ""},
             {1142, kEdit, ""},
             {1143, kEdit, ""},
             {1185, kEdit, ""},
             {1186, kEdit, ""},
             {1004, kEdit, ""},
             {1188, kEdit, ""},
             {1330, kEdit, ""},
             {1340, kEdit, ""},
             {1341, kEdit, ""},
             {1342, kEdit, ""},
             {1187, kEdit, ""},
             {1304, kEdit, ""},
             {1300, kEdit, ""},
             {1301, kEdit, ""},
             {1302, kEdit, ""},
             {1303, kEdit, ""},
             {1173, kCheck, "SBAS/IRNSS"},
             {1182, kCheck, "Del TXT"},
             {1184, kCheck, "Del FIG"},
             {1201, kCheck, "OnlyTXT"},
             {1308, kCheck, "BR-R"},
             {1213, kCheck, "RH-R"},
             {1214, kCheck, "OnlyRH"},
             {1413, kCheck, "Time"},
             {1216, kCheck, "INS"},
             {1411, kCheck, "xyz"},
             {1412, kCheck, "xyz"},
             {1414, kCheck, "Report"},
             {1013, kText, "Status:"},
             {1087, kButton, "Open Binary File"},
             {1001, kButton, "Set Save Path"},
             {1054, kButton, "DeleteOneItem"},
             {1046, kButton, "DeleteAllItem"},
             {1053, kButton, "DeleteOneItem"},
             {1040, kButton, "DeleteAllItem"},
             {1052, kButton, "ClearAll"},
             {1194, kButton, "Golden File"},
             {1191, kButton, "Open Folder"},
             {1192, kButton, "MFGProcess"},
         },
         {"Configuration", "BoardType", "Scene", "NoiseType", "LockTime", "CN0", "Elevation", "ClockDrift",
          "SetStartTime", "SetEndTime", "Week", "Second", "SetRefPRN", "GPS", "GLO", "BD2", "CutTime", "hour",
          "Interval/ms", "Self-Noise", "Mutual-Noise", "Dual Diff Configuration", "Binary Files", "DD Files", "->",
          "BaseStation", "MFG", "Threshold", "SubSatNum", "SubObsNum", "SubMaxCNO", "SubTotalCNO"}},
        {"Nema",
         resources::IDD_NEMA,
         {
             {1198, kEdit, ""},
             {1087, kButton, "Open"},
             {1199, kList, ""},
             {1219, kButton, "Process"},
             {1216, kCheck, "KML"},
             {1214, kCombo, ""},
             {1207, kGroup, "Generate KML"},
             {1209, kText, "Color"},
             {1215, kCombo, ""},
             {1211, kText, "DataType"},
             {1217, kCheck, "CRC"},
             {1218, kCheck, "NEMACRC"},
             {1220, kText, "Status:"},
             {1222, kButton, "Delete All Item"},
             {1221, kButton, "Delete One Item"},
             {1223, kEdit, ""},
             {1224, kGroup, "Get Data"},
             {1140, kCheck, "NEMA"},
             {1225, kCheck, "GGA"},
             {1213, kCheck, "GGA_E4"},
             {1226, kCheck, "GGA_E5"},
             {1230, kText, "StartTime"},
             {1185, kEdit, ""},
             {1229, kText, "EndTime"},
             {1228, kEdit, ""},
             {1231, kCheck, "GGA_E45"},
             {1234, kCombo, ""},
             {1289, kRadio, "ByFixedString"},
             {1290, kEdit, ""},
             {1291, kCheck, "SPLIT"},
             {1123, kRadio, "ByFixedTimePeriod"},
             {1292, kCombo, ""},
             {1232, kEdit, ""},
         },
         {"Nema File List", "LineWidth", "BoardType", "Split File", "Frequency(Hz)"}},
    };
    return pages;
}

// Walks the table page by page: finds the template, checks each row's kind, caption and style
// bits, then searches for the labels. A missing template or control ends the whole test, since
// there is nothing left to compare; a wrong property or a missing label is noted and the walk goes
// on, so one run can report several.
TEST(PageControls, EveryPageHoldsItsControlsWithTheirKindsCaptionsAndStartStates) {
    // Templates are looked up by id in what has been registered, so this comes before the first
    // lookup. Calling it here lets the test run alone, without relying on another test having done
    // it.
    resources::RegisterResources();
    for (const PageTable& page : Pages()) {
        // Control ids recur between pages, so an id in a failure message means little without the
        // page's name beside it.
        SCOPED_TRACE(page.page);
        const platform::DialogTemplate* t = platform::FindDialogTemplate(page.dialog);
        // The pointer is dereferenced for every row below. ASSERT_NE returns from the test body at
        // once, which also leaves the later pages unchecked until this one is found.
        ASSERT_NE(t, nullptr);
        for (const ControlRow& row : page.controls) {
            // Lasts for one turn of the inner loop, so a failure names the page and this id but
            // none of the earlier ones.
            SCOPED_TRACE(row.id);
            const platform::ControlTemplate* c = t->find(row.id);
            ASSERT_NE(c, nullptr) << "no control";
            // Compares the names of the kinds instead of the enum values, so that a failure prints
            // words. Making one side a std::string ensures that the text is compared and not two
            // addresses.
            EXPECT_EQ(platform::ControlKindName(c->kind), std::string(platform::ControlKindName(row.kind)));
            if (row.caption != nullptr) {
                // The std::string again makes this a comparison of contents. For 1271 on the
                // Continue page it demands an empty caption, while 1140 on the Heading page never
                // gets here.
                EXPECT_EQ(std::string(c->caption), row.caption);
            }
            // Leaves out both style checks below, not just the disabled one. Kind and caption have
            // been checked by now, so the group boxes 1045 and 1047 on the Heading page are still
            // held to those.
            if (row.start == Unstated) continue;
            // Compares two truth values, so a set bit that should be clear fails as well as the
            // reverse. For 1238 on the Heading page, Hidden makes the right side false and
            // WS_VISIBLE has to be absent; for 1240, Disabled makes it true and the bit has to be
            // present.
            EXPECT_EQ((c->style & WS_VISIBLE) != 0, row.start != Hidden) << "visible at start";
            // Only Disabled expects the bit. Row 1240 must have it, while the hidden edit 1238
            // must not: hiding a control does not excuse it from being enabled.
            EXPECT_EQ((c->style & WS_DISABLED) != 0, row.start == Disabled) << "disabled at start";
        }
        // These captions have no id to look up, so each one costs a pass over all the template's
        // controls. An empty list of labels would simply pass.
        for (const char* label : page.labels) {
            bool found = false;
            for (const platform::ControlTemplate& c : t->controls) {
                // Once found is true it stays true and later captions are no longer compared. The
                // kind is tested first, so a button with the same text does not count, and the
                // whole caption must match: on the RangePlot page "Source File" is not satisfied
                // by the button "Add Source File".
                found = found || ((c.kind == kText || c.kind == kGroup) && std::string(c.caption) == label);
            }
            // Expects rather than asserts, so every missing label of the page is listed in one
            // run.
            EXPECT_TRUE(found) << "no label \"" << label << "\"";
        }
    }
}

}  // namespace
