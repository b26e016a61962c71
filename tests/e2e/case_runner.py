"""How every end-to-end harness runs the one case its command line names.

The case is the harness's function `case_NAME`; it runs in a session opened
for it and the session is closed whatever happens. A failure prints one
FAILED line, then whatever the harness can tell of it (what the program and
the servers said), and makes the exit status 1."""

import sys


def run_case(harness, name, open_session, failures, tell):
    """`harness` is the harness module's globals(); `open_session(case)`
    starts what the case needs; `failures` the exception types that are
    the case failing rather than the harness breaking; `tell(session)`
    prints what helps to see why."""
    case = harness.get("case_" + name)
    if case is None:
        sys.exit("no case " + name)
    session = None
    try:
        session = open_session(case)
        case(session)
    except failures as failure:
        print("FAILED: %s" % failure)
        if session:
            tell(session)
        return 1
    finally:
        if session:
            session.close()
    print("passed")
    return 0
