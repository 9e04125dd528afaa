import QtQuick 2.15
import QtTest 1.15

import "../../src/api/authentication.js" as ServiceAuthentication
import "../../src/api/service_user.js" as ServiceUser
import "../../dynamic/variables.js" as Dynamic

// Login, logout, the user's own record and the session token.
ServiceTestCase {
    name: "ServiceAuthentication"

    function test_loginSendsTheBasicCredentialAndHandsTheReply() {
        var x = exchange(ServiceAuthentication.get_token, [demoLogin])
        verify(x.value.token.length > 0)
        compare(x.request.method, "POST")
        compare(x.request.path, "/tokens")
        compare(x.request.query, "")
        compare(x.request.body, "")
        compare(header(x.request, "Authorization"), "Basic ZGVtbzp2ZW5kcml4LWRlbW8=")
        compare(header(x.request, "Cache-Control"), "no-cache")
        compare(header(x.request, "Accept"), "application/json")
        compare(contentType(x.request), "application/json")
    }

    function test_refusedLoginsGiveFalse_data() {
        return [
            { tag: "wrong password", login: Qt.btoa("demo:falsch"), sent: "Basic " + Qt.btoa("demo:falsch") },
            { tag: "empty name and password", login: Qt.btoa(":"), sent: "Basic Og==" },
        ]
    }

    function test_refusedLoginsGiveFalse(data) {
        var x = exchange(ServiceAuthentication.get_token, [data.login])
        verify(x.value === false, "false, got " + JSON.stringify(x.value))
        compare(header(x.request, "Authorization"), data.sent)
    }

    function test_loginDuringMaintenanceGives503() {
        verify(testServer.restart(["--maintenance"]))
        try {
            compare(reply(ServiceAuthentication.get_token, [demoLogin]), "503")
        } finally {
            verify(testServer.restart([]))
        }
    }

    function test_deadConnectionCallsBackOnceWithTheFailure() {
        whileServerIsDown(function () {
            var logins = replies(ServiceAuthentication.get_token, [demoLogin], 300)
            compare(logins.length, 1)
            verify(logins[0] === false)
            compare(replies(ServiceAuthentication.revoke_token, [token], 300), [0])
            expectUnreadableReply()
            compare(replies(ServiceUser.get_me, [token], 300), [-1])
        })
    }

    function test_logoutHandsTheStatusAndEndsTheSession() {
        var token = login()
        compare(reply(ServiceUser.get_me, [token]).surname, "Erika")

        var x = exchange(ServiceAuthentication.revoke_token, [token])
        compare(x.value, 200)
        verifyRequest(x.request, "GET", "/me/logout", "", token)
        compare(x.request.body, "")

        compare(reply(ServiceAuthentication.revoke_token, [token]), 401)
        // an error reply is handed over as parsed, like any other
        verify(typeof reply(ServiceUser.get_me, [token]).error === "string")
    }

    function test_userRecord() {
        var x = exchange(ServiceUser.get_me, [token])
        verifyRequest(x.request, "GET", "/me", "", token)
        compare(x.value.surname, "Erika")
        compare(x.value.lastname, "Mustermann")
    }

    // Every document reads the token of one session: the newest one made that
    // is still there (the application has one). The session registers
    // itself; nothing else holds or sets a token.
    function test_sessionTokenIsOneForTheWholeEngine() {
        var probe = Qt.createQmlObject(
                    'import QtQml 2.15; import "../../dynamic/variables.js" as Dynamic; '
                    + 'QtObject { function token() { return Dynamic.getToken() } '
                    + 'function session() { return Dynamic.session() } }',
                    this, Qt.resolvedUrl("SessionProbe.qml"))
        compare(Dynamic.session(), session)
        compare(probe.token(), token)
        var newer = Qt.createQmlObject('import "../../src"; Session {}', this, Qt.resolvedUrl("NewerSession.qml"))
        compare(probe.session(), newer)
        compare(probe.token(), "", "not logged in yet")
        newer.destroy()
        tryVerify(function () { return probe.session() === session }, 1000, "the older session again")
        compare(Dynamic.getToken(), token)
        probe.destroy()
    }
}
