#!/bin/sh
# The real program on a display of its own, driven only through xdotool (XTest): Escape ends the intro; RACE,
# SELECT, SELECT and RESUME lead to driving; Escape, LEAVE and YES back to the main menu; Escape there quits.
# Run as: xvfb-run -a -s "-screen 0 WxHx24" sh xdotool_percorso.sh <run folder> W H
# The program's screens give no signal outside, so each step is repeated until the log or the run folder
# shows it done: a press that came while the program was still loading is lost, not harmful.
# Exit status: the program's own, or 90 and more for a step that never took (named on standard error).
set -u
cartella=$1
larghezza=$2
altezza=$3
cd "$cartella" || exit 90

SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ./quvsim > uscita.txt 2>&1 &
programma=$!

fallito() {
    echo "step not taken: $1" >&2
    kill "$programma" 2>/dev/null
    wait "$programma" 2>/dev/null
    exit "$2"
}
# Every return to the main menu switches networking off, once more than at the start.
menu_raggiunti() {
    n=$(grep -c "Networking OFF" log/log.txt 2>/dev/null)
    echo "${n:-0}"
}
# A point of the 80 x 60 panel (origin bottom left) in window pixels.
px() { echo $(( $1 * larghezza / 80 )); }
py() { echo $(( (60 - $1) * altezza / 60 )); }
# The program reads keys and buttons once a frame, and a press released within one frame is not seen:
# under the sanitizers on a loaded machine a frame can take most of a second, so each is held for longer.
clic() {
    xdotool mousemove --window "$finestra" "$(px "$1")" "$(py "$2")" mousedown 1
    sleep 0.8
    xdotool mouseup 1
}
tasto() {
    xdotool keydown "$1"
    sleep 1
    xdotool keyup "$1"
}
vivo() { kill -0 "$programma" 2>/dev/null; }
# Repeats "$1" (a command) every $2 seconds until "$3" (a test) holds, at most $4 times.
finche() {
    n=0
    while ! eval "$3"; do
        [ "$n" -ge "$4" ] && return 1
        vivo || return 1
        eval "$1"
        sleep "$2"
        n=$((n + 1))
    done
}

finestra=$(timeout 120 xdotool search --sync --onlyvisible --pid "$programma" 2>/dev/null | head -n 1)
[ -n "$finestra" ] || fallito window 91
# Keys go to the window under the pointer (no window manager here).
xdotool mousemove --window "$finestra" "$(px 40)" "$(py 56)"

finche "tasto Escape" 1 '[ "$(menu_raggiunti)" -ge 2 ]' 120 || fallito "Escape ending the intro" 92
sleep 2
# RACE, then the event's SELECT; the event confirmed writes the current series and event.
finche "clic 40 42; sleep 3; clic 66 10" 3 '[ -f config/serie_evento.config ]' 30 || fallito "RACE and SELECT" 93
# The slot's SELECT, then RESUME in the race's menu: a second click of either lands on nothing.
sleep 3
clic 66 10
sleep 5
clic 66 10
sleep 5
clic 9 14
sleep 3
clic 9 14
sleep 5
# Driving: Escape opens the menu (from the in-car page too), LEAVE and YES end the event on the main menu.
finche "tasto Escape; sleep 3; clic 71 14; sleep 3; clic 54 25" 4 '[ "$(menu_raggiunti)" -ge 3 ]' 20 ||
    fallito "Escape, LEAVE and YES" 95
sleep 2
finche "tasto Escape" 2 '! vivo' 30 || fallito "Escape quitting" 96
wait "$programma"
