import QtQuick 2.15
import QtQuick.LocalStorage 2.12
import QtTest 1.15

import "../../src"
import "../../static/ConfigStorage.js" as ConfigStorage
import "../../dynamic/variables.js" as Dynamic

// The root panel against the reference server: login and its failures, the
// working surface, logout through the profile, and coming back to the same view.
TestCase {
    id: _case
    name: "MainPanel"
    when: windowShown
    visible: true
    width: 1632
    height: 918

    Component {
        id: _panelComponent
        MainPanel { width: _case.width; height: _case.height }
    }

    Component {
        id: _spyComponent
        SignalSpy {}
    }

    property var panel: null

    function init() {
        ConfigStorage.getDatabase().transaction(function (tx) {
            tx.executeSql("CREATE TABLE IF NOT EXISTS settings(setting TEXT UNIQUE, value TEXT)")
            tx.executeSql("DELETE FROM settings")
        })
        if (!testServer.running)
            verify(testServer.start())
        testServer.clearRecords()
        panel = createTemporaryObject(_panelComponent, _case)
        tryCompare(loginPanel(), "height", _case.height, 2000)
    }

    function loginPanel() { return findChild(panel, "loginPanel") }
    function banner() { return findChild(panel, "notificationBanner") }
    function navigation() { return findChild(panel, "navigation") }
    function snarea() { return findChild(panel, "snarea") }
    function container() { return findChild(panel, "container") }

    // a spy on `signalName` of the view `view`, from now on
    function watch(view, signalName) {
        return createTemporaryObject(_spyComponent, _case, { target: view, signalName: signalName })
    }

    function saveGrab(item, fileName) {
        var saved = false
        item.grabToImage(function (result) { saved = result.saveToFile(screenshotDirectory + "/" + fileName) })
        tryVerify(function () { return saved }, 5000, fileName)
    }

    function tokenRequests() {
        return testServer.records().filter(function (r) { return r.method === "POST" && r.path === "/tokens" })
    }

    function header(request, name) {
        var found = request.headers.filter(function (h) { return h[0].toLowerCase() === name.toLowerCase() })
        return found.length ? found[0][1] : undefined
    }

    // types into a login field the way a user does
    function typeInto(field, text) {
        field.text = ""
        mouseClick(field)
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function clickLogin(user, password) {
        var login = loginPanel()
        typeInto(login.userField, user)
        typeInto(login.passwordField, password)
        mouseClick(login.loginButton)
        verify(login.busyIndicator.running)
    }

    function loginAsDemo() {
        clickLogin("demo", "vendrix-demo")
        tryCompare(container(), "visible", true, 5000)
        tryCompare(loginPanel(), "visible", false, 2000)
        // the user record has come, so no reply outlives the panel
        tryCompare(snarea().profilArea.busyIndicator, "running", false, 5000)
    }

    function test_startsWithTheLoginPanelOnly() {
        verify(loginPanel().visible)
        compare(loginPanel().state, "open")
        verify(!navigation().visible)
        verify(!snarea().visible)
        verify(!container().visible)
        verify(!banner().show)
        wait(200)
        compare(tokenRequests().length, 0)
    }

    function test_surfaceIsBuiltBehindTheLogin() {
        // nothing of the surface before the first frame
        var fresh = createTemporaryObject(_panelComponent, _case)
        compare(fresh.surface, null)
        compare(findChild(fresh, "navigation"), null)
        // right after it the whole surface, every view included, hidden behind the login
        tryVerify(function () { return fresh.surfaceReady }, 5000)
        verify(fresh.surface.container.viewAt(4, 0) !== null)
        verify(!fresh.surface.visible)
        // a login that succeeds before the surface stands waits for it to be completed
        var early = createTemporaryObject(_panelComponent, _case)
        compare(early.surface, null)
        early.session._loggedIn = true
        verify(early.surfaceReady)
        verify(early.surface.visible)
        verify(early.surface.container.viewAt(0, 0) !== null)
        // the surface banner's notifier is the root panel's from the start
        early.session.failed("connection")
        verify(findChild(early, "notificationBanner").run)
    }

    function test_surfaceMessagesShowOnTheRootBanner() {
        banner().delay = 1500
        findChild(panel, "workingSurface").notifier.notify(["Lieferschein", "konnte nicht angelegt werden", 4])
        verify(banner().show)
        compare(banner().settings[0], "Lieferschein")
        compare(banner().delay, 1500)
        tryCompare(banner(), "show", false, 3000)
    }

    // wrong password, then a backend in maintenance, then a wrong password again
    function test_loginFailureBanners() {
        clickLogin("demo", "falsch")
        tryCompare(banner(), "run", true, 5000)
        verify(!loginPanel().busyIndicator.running)
        compare(banner().settings[0], "Nicht autorisierter Fehler")
        compare(banner().settings[1], "Überprüfen Sie Ihre Zugansgsdaten, Username bzw. Password könnte falsch sein")
        compare(banner().settings[2], 4)
        compare(banner().delay, -1)
        var sent = tokenRequests()
        compare(sent.length, 1)
        compare(header(sent[0], "Authorization"), "Basic " + Qt.btoa("demo:falsch"))
        tryCompare(findChild(banner(), "bar"), "y", 0, 1000)
        wait(300)
        saveGrab(panel, "login-unauthorized.png")
        banner().run = false

        verify(testServer.restart(["--maintenance"]))
        typeInto(loginPanel().passwordField, "vendrix-demo")
        mouseClick(loginPanel().loginButton)
        tryCompare(banner(), "run", true, 5000)
        verify(!loginPanel().busyIndicator.running)
        compare(banner().settings[0], "Internet oder API Verbindung")
        compare(banner().settings[1], "Überprüfen Sie Ihre Internetverbindung oder kontaktieren Sie den \"Master of Disaster\" für eventuelle API Probleme")
        compare(banner().settings[2], 4)
        compare(banner().delay, 7000)
        verify(!container().visible)
        banner().run = false

        // the banner keeps the longer time for the next message
        verify(testServer.restart())
        typeInto(loginPanel().passwordField, "falsch")
        mouseClick(loginPanel().loginButton)
        tryCompare(banner(), "run", true, 5000)
        compare(banner().settings[0], "Nicht autorisierter Fehler")
        compare(banner().delay, 7000)
    }

    function test_deadConnectionStopsTheIndicatorAndTells() {
        testServer.stop()
        clickLogin("demo", "vendrix-demo")
        tryCompare(loginPanel().busyIndicator, "running", false, 5000)
        tryCompare(banner(), "run", true, 1000)
        // the request reached no server: a connection problem, not wrong credentials
        compare(banner().settings[0], "Internet oder API Verbindung")
        compare(banner().settings[2], 4)
        compare(banner().delay, 7000)
        verify(!container().visible)
        verify(testServer.start())
    }

    // A recognisable password and what is made of it (the Basic credential,
    // the session token) reach the log nowhere: not on a refused login, not on
    // a login that remembers the data, not on the logout.
    function test_credentialsNeverReachTheLog() {
        var password = "Kennwort-4711-Zz"
        var wrong = "Falsch-0815-Yy"
        verify(testServer.restart(["--add-user", "pruefer:" + password]))
        loginPanel().rememberBox.checked = true
        var token = ""
        testLog.start()
        try {
            clickLogin("pruefer", wrong)
            tryCompare(banner(), "run", true, 5000)
            banner().run = false // it would cover the sign-out icon
            tryCompare(banner(), "show", false, 1000)
            typeInto(loginPanel().passwordField, password)
            mouseClick(loginPanel().loginButton)
            tryCompare(container(), "visible", true, 5000)
            token = Dynamic.getToken()
            // no keyring in this process: the password is not kept, and the banner says so
            tryCompare(banner(), "run", true, 5000)
            compare(banner().settings[0], "Passwort nicht gespeichert")
            wait(300) // slid in
            // the window's content: the banner stands in its overlay layer
            saveGrab(banner().parent.parent, "keyring-warning.png")
            banner().run = false // it would cover the sign-out icon
            tryCompare(banner(), "show", false, 2000)
            tryCompare(loginPanel(), "visible", false, 2000)
            tryCompare(snarea().profilArea.busyIndicator, "running", false, 5000)
            mouseClick(findChild(snarea(), "signoutIcon"))
            tryCompare(loginPanel(), "state", "open", 3000)
        } finally {
            testLog.stop()
        }
        var log = testLog.messages().join("\n")
        verify(log.indexOf("SPEICHERE KONFIG pruefer *** -1 true") >= 0, "the remembering is logged, masked")
        var secrets = [password, wrong, Qt.btoa("pruefer:" + password), Qt.btoa("pruefer:" + wrong), token]
        for (var i = 0; i < secrets.length; ++i)
            verify(log.indexOf(secrets[i]) < 0, "secret " + i + " in the log")
        verify(token.length > 0)
    }

    function test_credentialsAreSentAsUtf8Base64() {
        // typed by the keyboard's input method, not by key codes
        loginPanel().userField.text = "jürgen"
        loginPanel().passwordField.text = "pässwört€"
        mouseClick(loginPanel().loginButton)
        tryCompare(banner(), "run", true, 5000)
        var sent = tokenRequests()
        compare(sent.length, 1)
        // Base64 of the UTF-8 bytes of "jürgen:pässwört€"
        compare(header(sent[0], "Authorization"), "Basic asO8cmdlbjpww6Rzc3fDtnJ04oKs")
    }

    function test_loginShowsTheWorkingSurface() {
        var erfasst = container().viewAt(0, 0)
        var refreshes = watch(erfasst, "refresh")
        loginAsDemo()
        verify(!loginPanel().busyIndicator.running)
        verify(panel.session.token !== "")
        compare(Dynamic.getToken(), panel.session.token, "the documents read the session's token")
        verify(navigation().visible)
        verify(snarea().visible)
        compare(navigation().width, 470 * c_Scale)
        compare(snarea().height, 110 * c_Scale)
        compare(container().x, navigation().width)
        compare(container().y, snarea().height)
        compare(container().width, _case.width - navigation().width)
        compare(container().height, _case.height - snarea().height)
        // the container re-selects its sub-view: Erfasst in front, refreshed
        compare(container().currentView(), erfasst)
        compare(refreshes.count, 1)
        compare(refreshes.signalArguments[0][0], "")
        tryCompare(snarea().profilArea.profil, "lastname", "Mustermann", 5000)
        wait(400)
        saveGrab(panel, "working-surface.png")
    }

    function test_searchReachesTheViewInFront() {
        loginAsDemo()
        var erfasst = container().viewAt(0, 0)
        var live = watch(erfasst, "modelLiveRefresh")
        var confirmed = watch(erfasst, "modelRefresh")
        var input = findChild(snarea(), "searchInput")
        mouseClick(input)
        keyClick("a")
        keyClick("b")
        keyClick("c")
        compare(live.count, 1)
        compare(live.signalArguments[0][0], "abc")
        compare(confirmed.count, 0)
        keyClick(Qt.Key_Return)
        compare(confirmed.count, 1)
        compare(confirmed.signalArguments[0][0], "abc")
        compare(live.count, 1)
    }

    function test_ctrlFFocusesTheSearchField() {
        loginAsDemo()
        var input = findChild(snarea(), "searchInput")
        verify(!input.activeFocus)
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(input.activeFocus)
        compare(input.selectedText, "Search")
    }

    // On the login panel the search field is hidden: the shortcut must leave the typing where it is.
    function test_ctrlFDoesNothingOnTheLoginPanel() {
        var live = watch(container().viewAt(0, 0), "modelLiveRefresh")
        loginPanel().userField.text = ""
        mouseClick(loginPanel().userField)
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(!findChild(snarea(), "searchInput").activeFocus)
        keyClick("a")
        keyClick("b")
        keyClick("c")
        compare(loginPanel().userField.text, "abc")
        compare(live.count, 0)
    }

    function test_logoutThenLoginComesBackToTheSameView() {
        loginAsDemo()
        // customers, then "Kunden Übersicht"
        mouseClick(findChild(navigation(), "bt_Customer"))
        mouseClick(findChild(navigation().submenuarea.pageAt(2), "entry_0"))
        var kunden = container().viewAt(2, 0)
        compare(container().currentView(), kunden)
        var refreshes = watch(kunden, "refresh")
        loginPanel().passwordField.text = "vendrix-demo"
        var token = Dynamic.getToken()

        testServer.clearRecords()
        var started = Date.now()
        mouseClick(findChild(snarea(), "signoutIcon"))
        wait(500)
        verify(container().visible, "the surface stays until the logout is answered")
        tryCompare(loginPanel(), "state", "open", 3000)
        verify(Date.now() - started >= 690)
        verify(!navigation().visible)
        verify(!snarea().visible)
        verify(!container().visible)
        var logout = testServer.records().filter(function (r) { return r.path === "/me/logout" })
        compare(logout.length, 1)
        compare(header(logout[0], "Authorization"), "Bearer " + token)
        compare(Dynamic.getToken(), token)
        // the fields as they were left
        compare(loginPanel().userField.text, "demo")
        compare(loginPanel().passwordField.text, "vendrix-demo")
        tryCompare(loginPanel(), "height", _case.height, 2000)

        mouseClick(loginPanel().loginButton)
        tryCompare(container(), "visible", true, 5000)
        compare(container()._curViewIndex, 2)
        compare(container()._curSubViewIndex, 0)
        compare(container().currentView(), kunden)
        compare(refreshes.count, 1)
        tryCompare(snarea().profilArea.busyIndicator, "running", false, 5000)
    }

    function test_logoutClosesTheSurfaceEvenWithoutAServer() {
        loginAsDemo()
        testServer.stop()
        mouseClick(findChild(snarea(), "signoutIcon"))
        tryCompare(loginPanel(), "state", "open", 5000)
        verify(!container().visible)
        verify(testServer.start())
    }
}
