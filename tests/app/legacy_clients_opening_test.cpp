// Opening a Firebird 3.0 server to the maker's 2.5 applications from the
// main button, against a server that behaves as the real one does: it reads
// firebird.conf when its service starts and answers the first exchange with
// what the real server answered for those settings (recorded bytes).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/legacy_clients_opening.h"
#include "app/uMain.h"
#include "common/wire_handshake.h"
#include "server/firebird_conf.h"
#include "tests/support/switch_workstation.h"
#include "view/questions.h"

using namespace workstation;

namespace {
const std::string Folder = "C:\\Program Files\\Firebird\\Firebird_3_0";
const std::string Conf = Folder + "\\firebird.conf";
// As the kit ships it, cut to the keys that matter, with Windows line ends.
const std::string Shipped = "# Firebird configuration file\r\n#AuthServer = Srp\r\n#UserManager = Srp\r\n"
                            "#WireCrypt = Required\r\n#UdfAccess = None\r\n";
const std::string Opened = "# Firebird configuration file\r\n#AuthServer = Srp\r\nAuthServer = Srp, Legacy_Auth\r\n"
                           "#UserManager = Srp\r\nUserManager = Srp, Legacy_UserManager\r\n#WireCrypt = Required\r\n"
                           "WireCrypt = Enabled\r\n#UdfAccess = None\r\n";

std::vector<std::uint8_t> Recorded(const std::string& name) {
    std::ifstream in(std::string(USTAWNIK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

struct Workstation {
    SimulatedWindows w;
    Platform platform = w.platform();
    std::unique_ptr<TfrmMain> form;
    bool serverReadsItsFile = true;  // false: a server that keeps refusing whatever its file says
    int serverStarts = 0;

    explicit Workstation(const std::string& conf = Shipped) {
        EmbedPayloads(w);
        w.firewallEnabledFlag = -1;
        w.openPorts = {{6, 3050}};
        w.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", Folder);
        w.AddDirectory(Folder);
        for (const char* file : {"firebird.exe", "fbguard.exe", "fbclient.dll", "instsvc.exe", "isql.exe"})
            w.AddFile(Folder + "\\" + file);
        w.AddFileInFolders(Conf, {conf.begin(), conf.end()});
        w.SetProductVersion(Folder + "\\firebird.exe", "3.0.10.33601");
        w.SetProductVersion(Folder + "\\fbclient.dll", "3.0.10.33601");
        w.AddDirectory(Folder + "\\UDF");
        for (const char* library : {"ilva_udf.dll", "welna_udf.dll", "ib_udf.dll", "zbior.dll"})
            w.AddFile(Folder + "\\UDF\\" + library);
        ClientLibrary(w, "3.0.10.33601");
        w.serviceConfigs[FirebirdServer] = {"Firebird Server - DefaultInstance",
                                            "\"" + Folder + "\\firebird.exe\" -s DefaultInstance", 2, 16};
        RunFirebird(w);
        ServerReadsItsFile();
        w.afterServiceStart = [this](const std::string& service) {
            if (service == FirebirdServer) {
                ++serverStarts;
                ServerReadsItsFile();
            }
        };
        form = std::make_unique<TfrmMain>(platform);
        form->FormShow();
    }

    // The answers the real 3.0 server gave with these settings in force.
    void ServerReadsItsFile() {
        const fbconf::Settings s = fbconf::ReadSettings(serverReadsItsFile ? Text(w.FileContents(Conf)) : "", 3);
        const std::string set = s.RequiresWireCrypt() ? "default" : s.AllowsLegacyLogin() ? "open" : "enabled";
        auto& host = w.network.hosts["127.0.0.1"];
        host.acceptsTcp = true;
        host.answers = {
            {wire::LegacyConnectRequest(), {TcpReply::End::Whole, Recorded("fb30-" + set + "-legacy.bin")}},
            {wire::GenerationConnectRequest(), {TcpReply::End::Whole, Recorded("fb30-" + set + "-generation.bin")}},
            {wire::LegacyLoginConnectRequest(), {TcpReply::End::Whole, Recorded("fb30-" + set + "-login.bin")}}};
    }

    std::vector<std::string> Copies() {
        std::vector<std::string> found;
        for (const std::string& path : w.FilesStartingWith(Conf + "."))
            if (path.size() > 4 && path.substr(path.size() - 4) == ".bak") found.push_back(path);
        return found;
    }
};

TEST(LegacyClientsOpening, TheMainButtonAsksWithNoAsItsDefaultAndOpensTheServer) {
    Workstation s;
    ASSERT_NE(s.form->mKomunikaty.Lines.size(), 0u);
    s.w.boxAnswers = {mb::IdYes};
    s.form->btnZatwierdzClick();
    ASSERT_GE(s.w.shownBoxes.size(), 2u);
    const auto& question = s.w.shownBoxes[0];
    EXPECT_EQ(question.caption, "Uwaga");
    EXPECT_EQ(question.flags, mb::YesNo | mb::IconWarning | mb::DefButton2);
    EXPECT_EQ(question.text,
              "Aplikacje dla Firebird 2.5 nie połączą się z serwerem Firebird 3.0.\rProgram może otworzyć "
              "dla nich serwer: w pliku " + Conf + " ustawi WireCrypt = Enabled; AuthServer = Srp, Legacy_Auth; "
              "UserManager = Srp, Legacy_UserManager (kopię pliku zapisze obok niego) i uruchomi serwer ponownie "
              "(programy połączone z serwerem zostaną rozłączone).\r"
              "To osłabia bezpieczeństwo serwera: nie będzie on wymagał szyfrowania połączeń i przyjmie także starszy, "
              "słabszy sposób sprawdzania haseł (Legacy_Auth).\rCzy otworzyć serwer dla aplikacji Firebird 2.5?");
    EXPECT_EQ(Text(s.w.FileContents(Conf)), Opened);
    const auto copies = s.Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Text(s.w.FileContents(copies[0])), Shipped);
    EXPECT_EQ(s.serverStarts, 1);
    const auto& done = s.w.shownBoxes[1];
    EXPECT_EQ(done.caption, "Informacja");
    // The copy as the box names it: the file's name, the date and the time.
    const std::size_t named = done.text.find(Conf + ".2");
    ASSERT_NE(named, std::string::npos) << done.text;
    const std::string copy = done.text.substr(named, Conf.size() + 20);
    EXPECT_EQ(copy.substr(Conf.size() + 16), ".bak");
    EXPECT_EQ(Text(s.w.FileContents(copy)), Shipped);
    EXPECT_EQ(done.text,
              "Serwer Firebird przyjmuje teraz aplikacje dla Firebird 2.5.\rW pliku " + Conf +
                  " ustawiono: WireCrypt = Enabled; AuthServer = Srp, Legacy_Auth; UserManager = Srp, "
                  "Legacy_UserManager.\rPoprzednia treść pliku jest w kopii " + copy +
                  ".\rSerwer nie wymaga już szyfrowania połączeń i przyjmuje starszy sposób sprawdzania haseł.\r"
                  "Aplikacje logują się jako użytkownik starszego menedżera użytkowników (Legacy_UserManager). "
                  "Program nie tworzy użytkowników ani nie zapisuje haseł: użytkownika tworzy administrator "
                  "programem \"" + Folder + "\\isql.exe\", połączonym z bazą danych jako SYSDBA, poleceniem:\r"
                  "CREATE USER nazwa PASSWORD 'hasło' USING PLUGIN Legacy_UserManager;");
    std::string lines;
    for (const std::string& l : s.form->mKomunikaty.Lines) lines += l + "\n";
    EXPECT_EQ(lines.find("Aplikacje dla Firebird 2.5"), std::string::npos) << lines;
    EXPECT_EQ(s.form->lKom.Caption, "OK") << lines;
}

TEST(LegacyClientsOpening, NoChangesNothing) {
    Workstation s;
    s.w.boxAnswers = {mb::IdNo};
    s.form->btnZatwierdzClick();
    ASSERT_EQ(s.w.shownBoxes.size(), 1u);
    EXPECT_EQ(Text(s.w.FileContents(Conf)), Shipped);
    EXPECT_TRUE(s.Copies().empty());
    EXPECT_EQ(s.serverStarts, 0);
}

// Each refusal leaves firebird.conf as it was and says why; a server that
// still refuses after the change gets its old file back and is restarted on it.
TEST(LegacyClientsOpening, RefusalsAndFailuresLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void(Workstation&)> arrange;
        std::vector<std::string> said;
        int serverStarts;
        std::size_t copies;
    } cases[] = {
        {"ServerKeepsRefusing", [](Workstation& s) { s.serverReadsItsFile = false; },
         {"Nie otwarto serwera Firebird dla aplikacji Firebird 2.5.\rPo zmianie pliku " + Conf +
              " i ponownym uruchomieniu serwer nadal nie przyjmuje klientów Firebird 2.5 (odpowiedź serwera: ",
          "Przywrócono poprzednią treść pliku " + Conf + " z kopii ", "\rSerwer uruchomiono ponownie."},
         2, 1},
        {"FolderOthersCanWrite",
         [](Workstation& s) { s.w.fileWriters[Folder] = {{"S-1-5-32-545", "Użytkownicy"}}; },
         {"może pisać użytkownik, który nie jest administratorem (" + Folder + ": Użytkownicy)"}, 0, 0},
        {"ServerRunByHand",
         [](Workstation& s) {
             s.w.services.erase(FirebirdServer);
             s.w.topLevelWindows.insert({"fb_Server", "FireBird Server"});
         },
         {"Serwer działa jako aplikacja, nie jako usługa"}, 0, 0},
        {"ServiceWillNotStart", [](Workstation& s) { s.w.refusedStarts[FirebirdServer] = "Nie można uruchomić."; },
         {"Nie można uruchomić usługi FirebirdServerDefaultInstance: Nie można uruchomić.",
          "Przywrócono poprzednią treść pliku"},
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workstation s;
        c.arrange(s);
        s.form->RefreshStatus();
        s.w.shownBoxes.clear();
        s.w.boxAnswers = {mb::IdYes};
        s.form->btnZatwierdzClick();
        ASSERT_EQ(s.w.shownBoxes.size(), 2u);
        const std::string& error = s.w.shownBoxes[1].text;
        for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_EQ(Text(s.w.FileContents(Conf)), Shipped);
        EXPECT_EQ(s.serverStarts, c.serverStarts);
        EXPECT_EQ(s.Copies().size(), c.copies);
        EXPECT_EQ(s.w.FileContents(Conf + ".ustawnik-nowy"), std::nullopt);
    }
}

}  // namespace
