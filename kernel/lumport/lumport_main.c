// SPDX-License-Identifier: GPL-2.0
/*
 * lumport: nine virtual serial ports /dev/ttySV0../dev/ttySV8 on the serial
 * core, carried over CAN by the daemon lumportd. What an application writes
 * is packed into 16-byte items on the port's queue, a settings change is
 * queued as a settings item, and the daemon takes the items with the
 * private ioctl TIOC_READ and hands a board's characters back with
 * TIOC_WRITE (vs_core.c). No hardware lies behind the ports.
 *
 * Ported to the serial core of the kernel whose headers Debian ships: the
 * transmit and queue locks are spinlocks (start_tx runs with the port lock
 * held and interrupts off), injecting a board's data and settings needs
 * CAP_SYS_ADMIN, and a failed registration undoes the rest and fails the
 * load. The nodes are made with the default mode 0600.
 */
#include <linux/capability.h>
#include <linux/init.h>
#include <linux/ioport.h>
#include <linux/module.h>
#include <linux/serial.h>
#include <linux/serial_core.h>
#include <linux/tty.h>
#include <linux/tty_flip.h>
#include <linux/uaccess.h>

#include "vs_core.h"

#define VS_MAJOR 243
#define VS_MINOR 70
#define VS_FIFO_SIZE 16
#define VS_IRQ 32
#define VS_IO_BASE 2
#define VS_REGION_SIZE 4096
#define VS_PORT_TYPE 9
#define VS_RX_PUSH_EVERY 32

struct vs_uart_port {
	u8 rx_claimed;
	u8 tx_claimed;
	u8 m_ucConnect;
	u8 region_held;
	struct uart_port port;
};

static struct vs_uart_port s_VirtualUartPort[VS_PORTS];
static struct vs_uart_port *s_pUartPort = &s_VirtualUartPort[0];
static unsigned char s_dummy_membase[VS_FIFO_SIZE];

int vs_copy_from_user(void *pDst, unsigned long ulSrc, unsigned long ulLen)
{
	return copy_from_user(pDst, (const void __user *)ulSrc, ulLen) != 0;
}

int vs_copy_to_user(unsigned long ulDst, const void *pSrc, unsigned long ulLen)
{
	return copy_to_user((void __user *)ulDst, pSrc, ulLen) != 0;
}

int vs_may_inject(void)
{
	return capable(CAP_SYS_ADMIN);
}

void vs_rx_chars(unsigned int uiLine, const unsigned char *pucChars, unsigned int uiLen)
{
	struct uart_port *port;
	struct tty_port *tport;
	unsigned long flags;
	unsigned int i;

	if (uiLine >= VS_PORTS || pucChars == NULL)
		return;
	port = &s_VirtualUartPort[uiLine].port;
	if (port->state == NULL)
		return;
	tport = &port->state->port;
	for (i = 0; i < uiLen; ++i) {
		spin_lock_irqsave(&port->lock, flags);
		tty_insert_flip_char(tport, pucChars[i], TTY_NORMAL);
		port->icount.rx++;
		spin_unlock_irqrestore(&port->lock, flags);
		if ((i + 1) % VS_RX_PUSH_EVERY == 0)
			tty_flip_buffer_push(tport);
	}
	tty_flip_buffer_push(tport);
}

static unsigned int vs_tx_empty(struct uart_port *port)
{
	return TIOCSER_TEMT;
}

static void vs_set_mctrl(struct uart_port *port, unsigned int mctrl)
{
}

static unsigned int vs_get_mctrl(struct uart_port *port)
{
	return 0;
}

static void vs_stop_tx(struct uart_port *port)
{
}

/* Called with the port lock held and interrupts off: spinlocks only. */
static void vs_start_tx(struct uart_port *port)
{
	struct circ_buf *xmit = &port->state->xmit;
	unsigned int tail = xmit->tail;

	vs_tx_chars_core(port->line, (const unsigned char *)xmit->buf, UART_XMIT_SIZE, xmit->head, &tail);
	port->icount.tx += (tail - xmit->tail) & (UART_XMIT_SIZE - 1);
	xmit->tail = tail;
	if (uart_circ_chars_pending(xmit) < WAKEUP_CHARS)
		uart_write_wakeup(port);
}

static void vs_send_xchar(struct uart_port *port, char ch)
{
}

static void vs_stop_rx(struct uart_port *port)
{
}

static void vs_enable_ms(struct uart_port *port)
{
}

static void vs_break_ctl(struct uart_port *port, int ctl)
{
}

static int vs_startup(struct uart_port *port)
{
	return (port == NULL) ? -POINTNULL : 0;
}

static void vs_shutdown(struct uart_port *port)
{
}

static void vs_flush_buffer(struct uart_port *port)
{
}

static void vs_set_termios(struct uart_port *port, struct ktermios *new, const struct ktermios *old)
{
	unsigned int baud = uart_get_baud_rate(port, new, old, 110, 921600);
	unsigned long flags;

	spin_lock_irqsave(&port->lock, flags);
	uart_update_timeout(port, new->c_cflag, baud);
	spin_unlock_irqrestore(&port->lock, flags);
	vs_set_termios_core(port->line, baud, new->c_cflag);
}

static void vs_set_ldisc(struct uart_port *port, struct ktermios *termios)
{
}

static void vs_pm(struct uart_port *port, unsigned int state, unsigned int oldstate)
{
}

static const char *vs_type(struct uart_port *port)
{
	return "ttySV";
}

static void vs_release_port(struct uart_port *port)
{
	struct vs_uart_port *vport = container_of(port, struct vs_uart_port, port);

	if (vport->region_held) {
		release_mem_region(port->mapbase, VS_REGION_SIZE);
		vport->region_held = 0;
	}
}

static int vs_request_port(struct uart_port *port)
{
	struct vs_uart_port *vport = container_of(port, struct vs_uart_port, port);

	if (request_mem_region(port->mapbase, VS_REGION_SIZE, "uart-ttySV") == NULL)
		return -EBUSY;
	vport->region_held = 1;
	return 0;
}

static void vs_config_port(struct uart_port *port, int flags)
{
	if (flags & UART_CONFIG_TYPE) {
		port->type = VS_PORT_TYPE;
		vs_request_port(port);
	}
}

static int vs_verify_port(struct uart_port *port, struct serial_struct *ser)
{
	return 0;
}

static int vs_ioctl(struct uart_port *port, unsigned int cmd, unsigned long arg)
{
	if (port == NULL)
		return -POINTNULL;
	return (int)vs_ioctl_core(port->line, cmd, arg);
}

static const struct uart_ops s_VirtualUartOps = {
	.tx_empty = vs_tx_empty,
	.set_mctrl = vs_set_mctrl,
	.get_mctrl = vs_get_mctrl,
	.stop_tx = vs_stop_tx,
	.start_tx = vs_start_tx,
	.send_xchar = vs_send_xchar,
	.stop_rx = vs_stop_rx,
	.enable_ms = vs_enable_ms,
	.break_ctl = vs_break_ctl,
	.startup = vs_startup,
	.shutdown = vs_shutdown,
	.flush_buffer = vs_flush_buffer,
	.set_termios = vs_set_termios,
	.set_ldisc = vs_set_ldisc,
	.pm = vs_pm,
	.type = vs_type,
	.release_port = vs_release_port,
	.request_port = vs_request_port,
	.config_port = vs_config_port,
	.verify_port = vs_verify_port,
	.ioctl = vs_ioctl,
};

static struct uart_driver s_VirtualUartDriver = {
	.owner = THIS_MODULE,
	.driver_name = "ttyStoCan",
	.dev_name = "ttySV",
	.major = VS_MAJOR,
	.minor = VS_MINOR,
	.nr = VS_PORTS,
	.cons = NULL,
};

static void vs_init_ports(void)
{
	unsigned int i;

	for (i = 0; i < VS_PORTS; ++i) {
		struct vs_uart_port *vport = &s_pUartPort[i];
		struct uart_port *port = &vport->port;

		memset(vport, 0, sizeof(*vport));
		vport->m_ucConnect = 1;
		spin_lock_init(&port->lock);
		port->line = i;
		port->iotype = UPIO_MEM;
		port->iobase = VS_IO_BASE;
		port->mapbase = VS_IO_BASE;
		port->membase = s_dummy_membase;
		port->fifosize = VS_FIFO_SIZE;
		port->irq = VS_IRQ;
		port->flags = UPF_BOOT_AUTOCONF;
		port->ops = &s_VirtualUartOps;
	}
}

static int __init vs_modinit(void)
{
	unsigned int i;
	int ret;

	ret = Com_Init();
	if (ret != 0)
		return -ENOMEM;
	ret = uart_register_driver(&s_VirtualUartDriver);
	if (ret != 0)
		goto fail_driver;
	vs_init_ports();
	for (i = 0; i < VS_PORTS; ++i) {
		ret = uart_add_one_port(&s_VirtualUartDriver, &s_VirtualUartPort[i].port);
		if (ret != 0)
			goto fail_ports;
	}
	return 0;

fail_ports:
	while (i-- > 0)
		uart_remove_one_port(&s_VirtualUartDriver, &s_VirtualUartPort[i].port);
	uart_unregister_driver(&s_VirtualUartDriver);
fail_driver:
	Com_Exit();
	return ret;
}

static void __exit vs_modexit(void)
{
	unsigned int i;

	for (i = 0; i < VS_PORTS; ++i)
		uart_remove_one_port(&s_VirtualUartDriver, &s_VirtualUartPort[i].port);
	uart_unregister_driver(&s_VirtualUartDriver);
	Com_Exit();
}

module_init(vs_modinit);
module_exit(vs_modexit);
MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("Virtual serial ports carried over CAN by lumportd");
