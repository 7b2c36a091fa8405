#!/usr/bin/python3
"""Reads every menu window of the program as a screen reader does, through AT-SPI.

    screenreader.py TESTS_EXECUTABLE WIDTHxHEIGHT [longlist|closing|message]

Starts a virtual X server, a session bus and the accessibility bus, then the program's side of the
run (`TESTS_EXECUTABLE tst_screenreader`), which opens every window over the demo month in turn and
writes what must be readable. Each drop-down, footer, total and value label it names must be found
in the window's accessibility tree, under its name, with its shown text in the Text interface.

With `longlist`, the program shows one long list instead; every cell of it is read through the
Table interface as a screen reader's review of a list reads it, then one cell is read again while
the program is held still for longer than the bus waits for an answer, as a loaded machine holds it;
then the window is closed: the program must keep only the cells of the rows read last, and none once the
window is gone (its side of the run checks it; the time the close took is printed).

With `closing`, the program presses a window's button that opens a box over the window; while the box
shows, the window's exit is pressed through the bus as a screen reader presses it (the box blocks a
mouse click, not this press). The window must stay until the box is answered, then close, and the
program must live on.

With `message`, the program shows a message longer than the screen holds; the view that scrolls its
text must read the whole text through the Text interface, under its name.

The bus's client waits 0.8 s for the program's answer (an application's first 15 s on the bus aside),
then answers nothing: no cell, an empty name or text. A loaded machine delays an answer that long now
and then, so a question answered with nothing is asked again, for up to ASK_AGAIN seconds, before it
counts as a fault; the run goes on to its end whatever it finds.
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True   # nothing written beside the sources
from desktop import skipped, start_display, stop   # an X server of its own (desktop.py beside this file)

DEADLINE = 15 * 60          # the whole run
WAIT = 60                   # one condition (the bus, the program, a window)
ASK_AGAIN = 10              # a question the bus answered with nothing, asked again for so long
STARTUP = 15                # the bus's client waits longer for an application so long after it appeared
HELD = 2.0                  # the program held still, past the bus's wait for an answer
SKIP_ROLES = {'table', 'tree table', 'tree', 'list', 'menu', 'menu bar', 'push button', 'radio button', 'check box',
              'text', 'password text', 'spin button', 'scroll bar', 'slider', 'progress bar', 'label', 'tool bar'}


def wait_for(condition, what, timeout=WAIT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit('screenreader: timed out waiting for ' + what)


def ask(question, good=bool, bound=ASK_AGAIN):
    """question() asked until good(answer) or for bound seconds; answers (the last answer, times asked).
    A question the bus failed (an error for a node gone meanwhile) answers None."""
    end = time.monotonic() + bound
    asked = 0
    while True:
        asked += 1
        try:
            answer = question()
        except Exception:
            answer = None
        if (answer is not None and good(answer)) or time.monotonic() > end:
            return answer, asked
        time.sleep(0.1)


def cell_name(table, r, c):
    """The name the table's cell at r, c reads, None when it reads nothing; and the times it was asked."""
    def read():
        cell = table.getAccessibleAt(r, c)
        return cell.name if cell is not None else None
    name, asked = ask(read)
    return name or None, asked


def held(pid, seconds):
    """The process stopped now and let go on after so many seconds by a thread, which it answers."""
    os.kill(pid, signal.SIGSTOP)

    def go_on():
        time.sleep(seconds)
        os.kill(pid, signal.SIGCONT)
    thread = threading.Thread(target=go_on)
    thread.start()
    return thread


def start_session_bus():
    """A private session bus; answers its address and the process."""
    proc = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = proc.stdout.readline().strip()
    if not address:
        raise SystemExit('screenreader: the session bus did not start')
    return address, proc


def tree_texts(window, wanted):
    """(role, name) -> [texts] of the nodes under the window whose role and name are wanted; lists,
    tables and controls without parts are not walked into (each question is a bus round trip)."""
    roles = {role for role, _ in wanted}
    found = {}
    stack = [window]
    while stack:
        node = stack.pop()
        try:
            role = node.getRoleName()
            if role in roles:
                name = node.name or ''
                if (role, name) in wanted:
                    try:
                        text = node.queryText()
                        value = text.getText(0, text.characterCount)
                        if value is not None:   # on one line, as the program writes what it shows
                            value = value.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ')
                    except NotImplementedError:
                        value = None
                    found.setdefault((role, name), []).append(value)
            if role in SKIP_ROLES:
                continue
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is not None:
                    stack.append(child)
        except Exception:   # a node that went away while being read
            continue
    return found


def find_button(window, name):
    """The push button of that name under the window (a breadth-first walk; lists are not walked into)."""
    queue = [window]
    while queue:
        node = queue.pop(0)
        try:
            role = node.getRoleName()
            if role == 'push button' and (node.name or '') == name:
                return node
            if role in ('table', 'tree table', 'tree', 'list', 'menu', 'menu bar', 'push button'):
                continue
            queue.extend(c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None)
        except Exception:   # a node that went away while being read
            continue
    return None


def press(button):
    """The button's press action, as a screen reader's command gives it; answers what went wrong."""
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == 'press':
            action.doAction(i)
            return None
    return 'no press action'


def main():
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] not in ('longlist', 'closing', 'message')):
        raise SystemExit(__doc__)
    program, size = sys.argv[1], sys.argv[2]
    longlist = len(sys.argv) == 4 and sys.argv[3] == 'longlist'
    closing = len(sys.argv) == 4 and sys.argv[3] == 'closing'
    message = len(sys.argv) == 4 and sys.argv[3] == 'message'
    started = time.monotonic()
    helpers = []
    try:
        display, xvfb = start_display(size, 'screenreader')
        helpers.append(xvfb)
        address, bus = start_session_bus()
        helpers.append(bus)
        os.environ['DISPLAY'] = display
        os.environ['DBUS_SESSION_BUS_ADDRESS'] = address
        os.environ.pop('AT_SPI_BUS_ADDRESS', None)
        launcher = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        helpers.append(launcher)

        try:
            import pyatspi   # reaches the accessibility bus through the session bus set above
        except ImportError:
            return skipped('screenreader', 'python3-pyatspi is missing (scripts/setup installs it)')

        env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                   BACKOFFICE_SCREEN_READER='1', XDG_RUNTIME_DIR=tempfile.mkdtemp(prefix='screenreader-'))
        if longlist:
            env['BACKOFFICE_SCREEN_READER_LIST'] = '1'
        if closing:
            env['BACKOFFICE_SCREEN_READER_CLOSING'] = '1'
        if message:
            env['BACKOFFICE_SCREEN_READER_MESSAGE'] = '1'
        function = (['longListRead'] if longlist else ['exitUnderItsBox'] if closing
                    else ['longMessageRead'] if message else [])
        driver = subprocess.Popen([program, 'tst_screenreader'] + function,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True, bufsize=1)
        helpers.append(driver)

        def application():
            try:
                desktop = pyatspi.Registry.getDesktop(0)
                for i in range(desktop.childCount):
                    app = desktop.getChildAtIndex(i)
                    if app is not None and app.get_process_id() == driver.pid:
                        return app
            except Exception:
                return None
            return None

        faults, windows, reads = [], 0, 0
        app, app_seen = None, started
        title, expected = None, []
        closed = None

        def window_named(name):
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if w is not None and (w.name or '') == name:
                    return w
            return None

        for line in driver.stdout:
            if time.monotonic() - started > DEADLINE:
                raise SystemExit('screenreader: over %d s' % DEADLINE)
            parts = line.rstrip('\n').split('\t')
            if parts[0] == 'WINDOW':
                title, expected = parts[1] if len(parts) > 1 else '', []
            elif parts[0] == 'READ' and len(parts) == 4:
                expected.append(tuple(parts[1:]))
            elif parts[0] == 'READY':
                windows += 1
                if app is None:
                    app = wait_for(application, 'the program on the accessibility bus')

                def the_window():
                    for i in range(app.childCount):
                        w = app.getChildAtIndex(i)
                        if w is not None and (w.name or '') == title:
                            return w
                    return None
                window = wait_for(the_window, 'window "%s" on the bus' % title)
                wanted = {(role, name) for role, name, _ in expected}

                def all_read(texts):
                    return all(text in texts.get((role, name), []) for role, name, text in expected)
                texts = ask(lambda: tree_texts(window, wanted), all_read)[0] if expected else {}
                for role, name, text in expected:
                    reads += 1
                    seen = texts.get((role, name))
                    if seen is None:
                        faults.append('%s: no %s named "%s"' % (title, role, name))
                    elif text not in seen:
                        shown = [t for t in seen if t is not None]
                        faults.append('%s: %s "%s" reads %s, shows "%s"'
                                      % (title, role, name, '"%s"' % shown[0] if shown else 'nothing', text))
                driver.stdin.write('next\n')
                driver.stdin.flush()
            elif parts[0] == 'LIST' and len(parts) == 4:
                # every cell of the list through the Table interface, then the window closed
                windows += 1
                if app is None:
                    app = wait_for(application, 'the program on the accessibility bus')
                    app_seen = time.monotonic()
                window = wait_for(lambda: window_named(parts[1]), 'window "%s" on the bus' % parts[1])

                def the_table():
                    stack = [window]
                    while stack:
                        node = stack.pop()
                        if node.getRoleName() == 'table':
                            return node.queryTable()
                        stack.extend(c for c in (node.getChildAtIndex(i) for i in range(node.childCount))
                                     if c is not None)
                    return None
                table = ask(the_table)[0]
                rows, columns = int(parts[2]), int(parts[3])
                size = ask(lambda: (table.nRows, table.nColumns), lambda s: s == (rows, columns))[0] if table else None
                if table is None:
                    faults.append('%s: no table on the bus' % parts[1])
                elif size != (rows, columns):
                    faults.append('%s: a table of %s, shows %dx%d'
                                  % (parts[1], '%dx%d' % size if size else 'no size', rows, columns))
                else:
                    read_start = time.monotonic()
                    again = 0

                    def read_cell(r, c):
                        nonlocal reads, again
                        name, asked = cell_name(table, r, c)
                        reads += 1
                        again += asked > 1
                        if name is None:
                            faults.append('%s: cell %d,%d reads nothing' % (parts[1], r, c))
                        elif name != '列%d %d-%d' % (c, r, c):
                            faults.append('%s: cell %d,%d reads "%s"' % (parts[1], r, c, name))
                        return asked
                    for r in range(rows):
                        for c in range(columns):
                            read_cell(r, c)
                    print('screenreader: %d cells read in %.1f s, %d of them asked again'
                          % (reads, time.monotonic() - read_start, again))
                    # past the bus's longer wait for a new application, a cell read while the program is
                    # held still: the bus answers nothing at first, the cell is read when asked again
                    time.sleep(max(0.0, app_seen + STARTUP + 1 - time.monotonic()))
                    holding = held(driver.pid, HELD)
                    asked = read_cell(rows // 2, columns // 2)
                    holding.join()
                    print('screenreader: a cell read while the program was held %.1f s, asked %d times'
                          % (HELD, asked))
                driver.stdin.write('close\n')
                driver.stdin.flush()
            elif parts[0] == 'BOX' and len(parts) == 3:
                # the window's exit pressed through the bus while its box shows
                windows += 1
                if app is None:
                    app = wait_for(application, 'the program on the accessibility bus')
                title = parts[1]
                window = wait_for(lambda: window_named(title), 'window "%s" on the bus' % title)
                button = wait_for(lambda: find_button(window, parts[2]), '"%s" of "%s" on the bus' % (parts[2], title))
                fault = press(button)
                reads += 1
                if fault:
                    faults.append('%s: %s cannot be pressed: %s' % (title, parts[2], fault))
                driver.stdin.write('pressed\n')
                driver.stdin.flush()
            elif parts[0] == 'KEPT' and len(parts) == 2 and closing:
                if parts[1] != '1':
                    faults.append('%s: closed under its box by the press of its exit' % title)
            elif parts[0] == 'CLOSED' and len(parts) == 2 and closing:
                if parts[1] != '1':
                    faults.append('%s: still open once its box was answered' % title)
            elif parts[0] == 'CLOSED' and len(parts) == 2:
                closed = int(parts[1])
            elif parts[0] == 'DONE':
                break
            elif line.startswith(('FAIL!', 'SKIP')):
                sys.stdout.write(line)
        driver.stdin.close()
        status = driver.wait(timeout=WAIT)
        if closing and windows != 2:
            faults.append('%d windows pressed under their box of 2' % windows)
        if longlist and closed is None:
            faults.append('the list\'s window did not close')
        elif longlist:
            print('screenreader: the list\'s window gone %d ms after it was closed' % closed)
        print('screenreader: %d windows, %d texts read, %.0f s' % (windows, reads, time.monotonic() - started))
        for f in faults:
            print(f)
        if status != 0:
            print('screenreader: the program ended with status %d' % status)
        if windows == 0:
            print('screenreader: no window was read')
        return 1 if faults or status != 0 or windows == 0 else 0
    finally:
        stop(helpers)


if __name__ == '__main__':
    sys.exit(main())
