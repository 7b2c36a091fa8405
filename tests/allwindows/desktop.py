#!/usr/bin/python3
"""Runs a test of the program on a desktop of its own: a virtual X server and a window manager.

    desktop.py TESTS_EXECUTABLE WIDTHxHEIGHT TEST [TEST ARGUMENTS...]

The X server picks a free display number (runs side by side never share one); openbox places and
decorates the windows as on an operator's desktop, and the test sends keys through the X server
(xdotool). Ends with 77 (a skip) where Xvfb, openbox or xdotool is missing.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

WAIT = 30   # the X server or the window manager to start


def skipped(who, reason):
    """Tells the census of the server's values that this run sent nothing, and why (its last record goes)."""
    stem = os.environ.get('BACKOFFICE_BIND_RECORD')
    if stem:
        os.makedirs(os.path.dirname(stem), exist_ok=True)
        for old in glob.glob(glob.escape(stem) + '.rec') + glob.glob(glob.escape(stem) + '.*.rec'):
            os.remove(old)
        with open(stem + '.skipped', 'w') as f:
            f.write(reason + '\n')
    print('%s: %s; skipped' % (who, reason))
    return 77


def start_display(size, who):
    """Xvfb on a display number it chooses itself; answers the display name and the process."""
    xvfb = shutil.which('Xvfb')
    if not xvfb:
        raise SystemExit('%s: Xvfb is missing (scripts/setup installs it)' % who)
    read_end, write_end = os.pipe()
    proc = subprocess.Popen([xvfb, '-displayfd', str(write_end), '-screen', '0', size + 'x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as answer:
        number = answer.readline().strip()   # written once the server listens
    if not number or proc.poll() is not None:
        proc.kill()
        raise SystemExit('%s: the virtual X server did not start' % who)
    return ':' + number, proc


def start_window_manager(display, config_home):
    """openbox with its default settings on the display; answers once it manages the screen.

    An openbox that ends before it manages the screen is started again (a busy machine sees it now and
    then); what the last one said goes with the failure."""
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=config_home)
    said = ''
    for attempt in range(3):
        log = os.path.join(config_home, 'openbox.%d.log' % attempt)
        with open(log, 'w') as out:
            proc = subprocess.Popen(['openbox', '--sm-disable'], env=env, stdout=out, stderr=subprocess.STDOUT)
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            probe = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=env, capture_output=True,
                                   text=True)
            if 'window id' in probe.stdout:
                return proc
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        ended = proc.poll() is not None
        proc.kill()
        proc.wait()
        with open(log) as out:
            said = out.read().strip()
        if not ended:
            break   # waited the whole time: starting again would not help
        time.sleep(0.5)
    raise SystemExit('desktop: the window manager did not start' + (' (%s)' % said if said else ''))


def stop(helpers):
    """Ends the processes a run started, the last started first."""
    for proc in reversed(helpers):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    program, size, test = sys.argv[1], sys.argv[2], sys.argv[3:]
    missing = [p for p in ('Xvfb', 'openbox', 'xdotool', 'xprop') if not shutil.which(p)]
    if missing:
        return skipped('desktop', '%s missing (scripts/setup installs them)' % ', '.join(missing))
    helpers = []
    scratch = tempfile.TemporaryDirectory(prefix='desktop-')
    try:
        display, xvfb = start_display(size, 'desktop')
        helpers.append(xvfb)
        helpers.append(start_window_manager(display, scratch.name))
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM='xcb', XDG_RUNTIME_DIR=scratch.name,
                   XDG_CONFIG_HOME=scratch.name, NO_AT_BRIDGE='1')
        env.pop('DBUS_SESSION_BUS_ADDRESS', None)
        env.pop('WAYLAND_DISPLAY', None)
        return subprocess.run([program] + test, env=env).returncode
    finally:
        stop(helpers)
        scratch.cleanup()


if __name__ == '__main__':
    sys.exit(main())
