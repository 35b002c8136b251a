; counter.asm - counts up in binary on the eight LEDs of port B, one step about
; every 65 ms (4 MHz crystal, XT), and fills the rest of program memory with a
; lookup table so that a whole chip's worth of words is programmed and checked.
; Build: gpasm -a inhx8m counter.asm
        list    p=16f84
        radix   dec
        errorlevel -302         ; TRISB is reached through RP0, as intended

STATUS  equ     0x03
PORTB   equ     0x06
TRISB   equ     0x86
RP0     equ     5
COUNT1  equ     0x0C
COUNT2  equ     0x0D

        org     0
start:  bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
        clrf    PORTB
loop:   incf    PORTB, f
        call    delay
        goto    loop

delay:  movlw   85
        movwf   COUNT2
d2:     clrf    COUNT1
d1:     decfsz  COUNT1, f
        goto    d1
        decfsz  COUNT2, f
        goto    d2
        return

; A table of squares modulo 256, up to the last word of program memory.
        org     0x20
table:
j = 0
        while j < 4
k = 0
        while k < 248
        retlw   ((j * 248 + k) * (j * 248 + k)) & 0xFF
k = k + 1
        endw
j = j + 1
        endw

        end
