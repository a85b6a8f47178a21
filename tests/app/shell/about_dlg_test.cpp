#include "app/shell/about_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/resources/resources.h"
#include "platform/base/files.h"
#include "platform/ui/driver.h"

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(AboutDlgTest, TheAddressIsASettingShownInTheBox) {
    resources::RegisterResources();
    {
        ScopedEnv address("QUORVIX_DOCUMENT_ADDRESS", nullptr);
        EXPECT_EQ(DocumentAddress(), kDefaultDocumentAddress);
    }
    ScopedEnv address("QUORVIX_DOCUMENT_ADDRESS", "https://docs.example.test/a b?x=$(y)");
    platform::HeadlessDriver driver;
    CString shown;
    driver.onModalDialog([&](CDialog& box) { box.GetDlgItemText(1128, shown); });
    CAboutDlg about;
    about.DoModal();
    EXPECT_EQ(shown, "https://docs.example.test/a b?x=$(y)");
}

TEST(AboutDlgTest, TheOpenerGetsTheAddressAsOneArgumentAndItsFailureIsShown) {
    resources::RegisterResources();
    ScopedEnv address("QUORVIX_DOCUMENT_ADDRESS", "https://docs.example.test/a b;rm -rf x");
    struct Case { const char* opener; bool fails; };
    const Case cases[] = {{"/nonexistent/opener", true}, {"/bin/true", false}};
    for (const Case& c : cases) {
        ScopedEnv opener("QUORVIX_DOCUMENT_OPENER", c.opener);
        EXPECT_EQ(DocumentOpenerCommand("https://x"), (std::vector<std::string>{c.opener, "https://x"}));
        platform::HeadlessDriver driver;
        driver.onModalDialog([&](CDialog& box) { driver.click(&box, 1087); });
        CAboutDlg about;
        about.DoModal();
        EXPECT_EQ(driver.messageTexts(),
                  c.fails ? std::vector<std::string>{"IE Address Error, you need to copy the link to your browser to get document"}
                          : std::vector<std::string>{})
            << c.opener;
    }
}

}  // namespace
