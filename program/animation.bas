' animation.bas - three lines swing from one pivot on the sines of a step
' counter, each with a circle at its end, inside a bordered view. Every
' 5010 passes the motion starts again. The translation of this file draws
' the same pages as program/main_routine.cpp: the statements stand on the
' lines that routine passes to its checkpoints.
'
' 640 x 480 pixels, 16 colours.
SCREEN 12

' All variables are SINGLE. Some are set and never read, and the delay
' loop below never runs: the program is kept as it was written.
'
'   phase       drives the swing of the three lines
'   radius2     radius of the middle circle
'   outerflag   keeps the outer loop running
'   stepcount   counts the passes of the inner loop
'   point1x, point2x, point3x, pointsy: the ends of the lines
phase = 100
zerovar = 0
radius2 = 10
outerflag = 1
stepcount = 0
delaylimit = 10000000

WHILE outerflag > 0
    stepcount = 0
    phase = 0
    outerflag = 0
    WHILE stepcount < 5010

        stepcount = stepcount + 1

        sinea = SIN(angleoffset + angleoffset + stepcount / 50) * 200
        sineb = SIN(angleoffset + angleoffset + stepcount / 50) * 200

        ' The view and a one-point line at the pivot; CLS then clears the
        ' view only, so the border stays while the lines and circles are
        ' drawn again.
        VIEW (100, 100)-(500, 450), , 1
        LINE (200, 100)-(200, 100)

        WHILE delaycount > 0
            delaycount = delaylimit - 1
        WEND

        CLS

        LINE (200, 100)-(point1x, pointsy), 1
        CIRCLE (point1x, pointsy), 20
        LINE (200, 100)-(point2x, pointsy), 2
        CIRCLE (point2x, pointsy), radius2
        LINE (200, 100)-(point3x, pointsy), 4
        CIRCLE (point3x, pointsy), 40

        point1x = SIN(2 * angleoffset + phase / 50) * (50 - phase / 100) + 200
        point2x = SIN(2 * angleoffset + phase / 60) * (100 - phase / 100) + 200
        point3x = SIN(2 * angleoffset + phase / 70) * (50 - phase / 100) + 200
        pointsy = SIN(2 * angleoffset + phase / 100) * 10 + 300
        radius2 = SIN(2 * angleoffset + phase / 100) * 10 + 10

        ' One step of the swing; outerflag ends above 0, so the outer loop
        ' never ends and END is not reached.
        phase = phase + 1
        outerflag = outerflag + 1
    WEND
WEND
END
